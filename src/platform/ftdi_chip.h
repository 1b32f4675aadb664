// An FTDI USB-serial chip driven in synchronous bit-bang mode.
//
// In that mode the chip's eight UART pins are plain I/O lines: every byte
// written is one step that sets the output pins, and for every step the chip
// returns one sample of all eight pins, taken just before the step's write
// (one step behind). Only the calls the adapter link needs are here; the
// libftdi1 backend (or, in tests, the emulated FT232R) sits behind them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace orv::platform {

inline constexpr std::uint16_t kFtdiVendorId = 0x0403;

// The FTDI chips with a synchronous bit-bang mode on their UART pins, in the
// order "the first FTDI device" tries them.
struct FtdiProduct {
  std::uint16_t product_id;
  const char* name;
};
inline constexpr FtdiProduct kFtdiBitBangProducts[] = {
    {0x6001, "FT232R"},
    {0x6015, "FT231X"},
    {0x6014, "FT232H"},
};

// The UART pins as bits of a step and of a sample (TTL levels: a line
// that is "on" at the RS-232 side is low here).
inline constexpr std::uint8_t kFtdiTxd = 0x01;
inline constexpr std::uint8_t kFtdiRxd = 0x02;
inline constexpr std::uint8_t kFtdiRts = 0x04;
inline constexpr std::uint8_t kFtdiCts = 0x08;
inline constexpr std::uint8_t kFtdiDtr = 0x10;
inline constexpr std::uint8_t kFtdiDsr = 0x20;
inline constexpr std::uint8_t kFtdiDcd = 0x40;
inline constexpr std::uint8_t kFtdiRi = 0x80;

// Which chip to open: one VID:PID, or (product_id 0) every product above in
// turn; `serial` empty takes the first such chip on the bus. `com_port`
// (Windows only) asks for the chip whose serial driver has that COM port
// number; 0 asks for none.
struct FtdiSelector {
  std::uint16_t vendor_id = kFtdiVendorId;
  std::uint16_t product_id = 0;
  std::string serial;
  int com_port = 0;
};

// "0403:6001" for the messages.
std::string FtdiIdText(std::uint16_t vendor_id, std::uint16_t product_id);
// The chips a selector names, for the messages: "0403:6001 with serial
// \"A50285BI\"", or "0403:6001, 0403:6015 or 0403:6014" for any, with " on
// COM12" after it for a COM port number.
std::string FtdiSelectorText(const FtdiSelector& selector);

// An open chip, detached from the kernel's serial driver. Destroying it
// leaves bit-bang mode, closes the chip and reattaches the serial driver
// (the tty comes back). Every call returns true on success; on failure
// ErrorText says why.
class FtdiChip {
 public:
  virtual ~FtdiChip() = default;

  // A USB reset of the chip: empties its buffers.
  [[nodiscard]] virtual bool Reset() = 0;
  // How long the chip holds back a partly filled IN packet, 1..255 ms.
  [[nodiscard]] virtual bool SetLatencyTimer(std::uint8_t ms) = 0;
  // Synchronous bit-bang mode; `output_mask` bits set are outputs.
  [[nodiscard]] virtual bool EnterSyncBitBang(std::uint8_t output_mask) = 0;
  // Steps per second. Needs bit-bang mode (EnterSyncBitBang first): only
  // there does the chip's rate count steps.
  [[nodiscard]] virtual bool SetStepRate(std::uint32_t steps_per_second) = 0;
  // Writes `steps` in one USB write and reads back one sample per step into
  // `samples` (the same size), the read running alongside the write so
  // that a run longer than the chip's buffers never stalls.
  [[nodiscard]] virtual bool Transfer(std::span<const std::uint8_t> steps,
                                      std::span<std::uint8_t> samples) = 0;
  // Back to the UART: the pins follow the serial driver's idle state.
  [[nodiscard]] virtual bool LeaveBitBang() = 0;
  virtual std::string ErrorText() const = 0;
};

class FtdiChips {
 public:
  virtual ~FtdiChips() = default;
  // Opens the chip `selector` names. nullptr with a one-line reason in
  // `*error` (naming the VID:PID, and the serial when one was asked for)
  // when there is none, it is busy or it may not be opened.
  virtual std::unique_ptr<FtdiChip> Open(const FtdiSelector& selector, std::string* error) = 0;
};

}  // namespace orv::platform
