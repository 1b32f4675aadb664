// The pins of an FT232R cable with the adapter and a controller behind
// them, and the chip's synchronous bit-bang engine: what both emulations of
// the cable share (the one behind platform::FtdiChip, sim/emulated_ft232r.h,
// and the one at the USB level, sim/ft232r_usb_device.h).
//
// The cable: the chip's TTL pins go through an RS-232 transceiver that
// inverts them, then to the adapter: TXD (D0) drives reset (break = TXD low
// = released), RTS# (D2) the clock (RTS on = D2 low = high), DTR# (D4) data
// out (DTR on = D4 low = 1); CTS# (D3) carries data in (1 = CTS on = D3
// low), and the adapter loops DTR back to DSR# (D5). RXD, DCD# and RI# idle
// high.
//
// The chip, in synchronous bit-bang mode: every byte written is one step
// at the step rate; the sample of a step is taken just before the step
// sets the outputs (one step behind). Outputs outside the mask keep their
// pull-ups (high); the output latch starts at 0 after a reset and shows at
// the pins the moment bit-bang mode turns them into outputs. Outside
// bit-bang mode the pins are the UART's, idle. The lines the controller
// sees go to the timing judge of its serial adapter; leaving bit-bang mode
// (as closing the port does) ends the bit cycle it cut.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ftdi_chip.h"
#include "sim/controller.h"
#include "sim/timing_judge.h"

namespace orv::sim {

inline constexpr std::uint32_t kFt232rTopStepRate = 3'000'000;
inline constexpr std::size_t kFt232rTxFifo = 128;
inline constexpr std::size_t kFt232rRxFifo = 256;
inline constexpr std::size_t kFt232rOutPacket = 64;
inline constexpr std::size_t kFt232rInPacketData = 62;
inline constexpr int kDataChangedAtEdge = -1;

class Ft232rPins {
 public:
  explicit Ft232rPins(Controller& controller);

  Controller& controller() { return controller_; }
  bool in_bit_bang() const { return bit_bang_; }
  std::uint8_t pins() const { return pins_; }
  std::uint32_t step_rate() const { return step_rate_; }
  std::uint64_t steps() const { return steps_; }

  // A new holder: the output latch is 0 again.
  void ClearLatch() { latch_ = 0; }
  // The port closed (or the cable went): the bit cycle it cut is over.
  void ForgetLines() { judge_.Forget(); }
  // Bit-bang mode on (with `mask` bits as outputs) or off, at `t_ns`.
  void SetMode(bool bit_bang, std::uint8_t mask, std::uint64_t t_ns);
  void SetStepRate(std::uint32_t rate) { step_rate_ = rate; }

  // When the next step can run, at `earliest_ns` or later: one step period
  // after the last one.
  std::uint64_t NextStepNs(std::uint64_t earliest_ns) const;
  // Runs one step at `t_ns` (from NextStepNs): returns the pins sampled just
  // before it, then drives `outputs`.
  std::uint8_t Step(std::uint8_t outputs, std::uint64_t t_ns);
  // The pins as the chip reads them at `t_ns`.
  std::uint8_t ReadPins(std::uint64_t t_ns);

  // What the controller saw at each rising clock edge: data out, or
  // kDataChangedAtEdge when data out changed in the same step.
  const std::vector<int>& data_at_rising_clock() const { return data_at_rising_clock_; }
  // When each change of the output pins reached them, and the lines the
  // controller saw after each, from RecordPins(true) on.
  struct PinChange {
    std::uint64_t t_ns = 0;
    std::uint8_t pins = 0;
  };
  void RecordPins(bool on) {
    recording_ = on;
    pin_changes_.clear();
    lines_seen_.clear();
  }
  const std::vector<PinChange>& pin_changes() const { return pin_changes_; }
  const std::vector<PcLines>& lines_seen() const { return lines_seen_; }

 private:
  // Drives the outputs from the latch; tells the controller about a change.
  void Drive(std::uint64_t t_ns);

  Controller& controller_;
  LineTimingJudge judge_;
  bool bit_bang_ = false;
  std::uint8_t mask_ = 0;
  std::uint8_t latch_ = 0;
  std::uint8_t pins_;
  std::uint32_t step_rate_ = kFt232rTopStepRate;
  std::uint64_t last_step_ns_ = 0;
  std::uint64_t steps_ = 0;
  std::vector<int> data_at_rising_clock_;
  bool recording_ = false;
  std::vector<PinChange> pin_changes_;
  std::vector<PcLines> lines_seen_;
};

}  // namespace orv::sim
