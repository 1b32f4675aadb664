// Serial port access for the adapter link.
//
// The link never sends data through the UART: it opens and configures the
// port, then only switches the modem-control lines and reads the modem
// status. Every operation is one access to the device (one system call on
// a real port), because the link's bit delay is counted in accesses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orv::platform {

// The line escapes the link uses, with their classic escape-function codes.
enum class LineEscape : int {
  kSetRts = 3,
  kClrRts = 4,
  kSetDtr = 5,
  kClrDtr = 6,
  kSetBreak = 8,
  kClrBreak = 9,
};

// Modem status bits as the link reads them.
inline constexpr std::uint32_t kModemCts = 0x10;
inline constexpr std::uint32_t kModemDsr = 0x20;

enum class Parity { kNone, kOdd, kEven };

// The part of the line settings the link sets; a backend keeps every other
// setting as it read it.
struct SerialConfig {
  std::uint32_t baud = 0;
  int data_bits = 8;
  Parity parity = Parity::kNone;
  int stop_bits = 1;
};

struct ReadTimeouts {
  std::uint32_t interval_ms = 0;
  std::uint32_t total_multiplier_ms = 0;
  std::uint32_t total_constant_ms = 0;
};

// An open serial port. Closed by destroying it. Every call returns true on
// success; a failed call changes nothing the caller can see.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  [[nodiscard]] virtual bool GetConfig(SerialConfig* config) = 0;
  [[nodiscard]] virtual bool SetConfig(const SerialConfig& config) = 0;
  [[nodiscard]] virtual bool SetReadTimeouts(const ReadTimeouts& timeouts) = 0;
  // One line change: exactly one access to the device.
  virtual bool Escape(LineEscape escape) = 0;
  // One status read; on failure *status is left unchanged.
  virtual bool GetModemStatus(std::uint32_t* status) = 0;
  // DTR and RTS to these levels (1 = set) in one access to the device
  // (Windows, which sets one line a call: RTS, then DTR).
  virtual bool SetLines(int dtr, int rts) = 0;
  // The kernel driver behind the device ("ch341-uart", "ftdi_sio",
  // "serial8250", ...; on Windows the driver service, "CH341SER_A64",
  // "usbser", "Serial", ...), or "" when it is not known.
  virtual std::string Driver() const { return {}; }
  // The USB vendor id of the device behind the port, where the system tells
  // it beside the driver (Windows); 0 when it is none or not known.
  virtual std::uint16_t UsbVendorId() const { return 0; }

  // The device's path, for messages; "" when it has none worth naming.
  virtual std::string Device() const { return {}; }
  // Why the last call that failed did, in words a user can act on (the
  // device and what the system said); "" when none failed or nothing more
  // is known.
  virtual std::string Failure() const { return {}; }
  // True once a call failed because the device is no longer there (a USB
  // cable pulled out or without power): no later call can work.
  virtual bool Gone() const { return false; }
};

// Opens serial ports by their COM name ("COM1".."COM8").
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  // Opens the port exclusively, as an existing device. Returns nullptr when
  // the device is missing, busy or not a terminal.
  virtual std::unique_ptr<SerialPort> Open(std::string_view com_name) = 0;
  // Why the last Open that failed did, in words a user can act on (the
  // device and what the system said); "" when nothing more is known.
  virtual std::string OpenFailure() const { return {}; }
};

}  // namespace orv::platform
