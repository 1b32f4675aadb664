/*
 * Turns output bytes and mode changes into pin levels, and pin levels into the lines the
 * controller sees. Step samples the pins, latches the new byte and calls Drive. SetMode ends in
 * Drive too, which passes a line change first to the timing judge and then to the controller.
 * ReadPins refreshes the input half of pins_ and leaves the output half alone.
 */
#include "sim/ft232r_pins.h"

#include <algorithm>

namespace orv::sim {
namespace {

using platform::kFtdiCts;
using platform::kFtdiDcd;
using platform::kFtdiDsr;
using platform::kFtdiDtr;
using platform::kFtdiRi;
using platform::kFtdiRts;
using platform::kFtdiRxd;
using platform::kFtdiTxd;

constexpr std::uint8_t kOutputPins = kFtdiTxd | kFtdiRts | kFtdiDtr;
// The UART's idle outputs: TXD marking, RTS and DTR off.
constexpr std::uint8_t kUartIdle = kOutputPins;
// Inputs nothing drives low: RXD marking, DCD and RI off.
constexpr std::uint8_t kIdleInputs = kFtdiRxd | kFtdiDcd | kFtdiRi;
constexpr std::uint64_t kNsPerS = 1'000'000'000;

// A low pin reads as 1: all three outputs low give data 1, clock 1 and reset released.
PcLines LinesOf(std::uint8_t pins) {
  return PcLines{(pins & kFtdiDtr) == 0 ? 1 : 0, (pins & kFtdiRts) == 0 ? 1 : 0,
                 (pins & kFtdiTxd) == 0};
}

bool SameLines(const PcLines& a, const PcLines& b) {
  return a.data == b.data && a.clock == b.clock && a.reset_released == b.reset_released;
}

}  // namespace

Ft232rPins::Ft232rPins(Controller& controller)
    : controller_(controller),
      judge_(kSerialBitTiming, controller.timing()),
      pins_(kUartIdle | kIdleInputs) {}

void Ft232rPins::SetMode(bool bit_bang, std::uint8_t mask, std::uint64_t t_ns) {
  // Back to the UART: the lines drop and reset holds the controller.
  if (bit_bang_ && !bit_bang) judge_.Forget();
  bit_bang_ = bit_bang;
  mask_ = mask;
  Drive(t_ns);
}

std::uint64_t Ft232rPins::NextStepNs(std::uint64_t earliest_ns) const {
  // Whole nanoseconds per step, spread so that N steps take N periods.
  const std::uint64_t period = (steps_ + 1) * kNsPerS / step_rate_ - steps_ * kNsPerS / step_rate_;
  return std::max(earliest_ns, last_step_ns_ + period);
}

std::uint8_t Ft232rPins::Step(std::uint8_t outputs, std::uint64_t t_ns) {
  // Sampling must come before Drive, or the sample would show this step's own outputs.
  const std::uint8_t sample = ReadPins(t_ns);
  latch_ = outputs;
  Drive(t_ns);
  last_step_ns_ = t_ns;
  ++steps_;
  return sample;
}

void Ft232rPins::Drive(std::uint64_t t_ns) {
  const PcLines before = LinesOf(pins_);
  std::uint8_t outputs = kUartIdle;
  if (bit_bang_) {
    // Pins that are not outputs float up to high.
    outputs = static_cast<std::uint8_t>(((latch_ & mask_) | ~mask_) & kOutputPins);
  }
  if (recording_ && outputs != (pins_ & kOutputPins)) pin_changes_.push_back({t_ns, outputs});
  pins_ = static_cast<std::uint8_t>((pins_ & ~kOutputPins) | outputs);
  const PcLines after = LinesOf(pins_);
  if (SameLines(before, after)) return;
  // Entering bit-bang from idle with latch 0 and all three outputs enabled raises data and clock
  // together, which is kept as kDataChangedAtEdge.
  if (before.clock == 0 && after.clock == 1) {
    data_at_rising_clock_.push_back(before.data == after.data ? after.data : kDataChangedAtEdge);
  }
  if (recording_) lines_seen_.push_back(after);
  judge_.OnLines(after.data, after.clock, t_ns);
  controller_.OnLines(after, t_ns);
}

std::uint8_t Ft232rPins::ReadPins(std::uint64_t t_ns) {
  std::uint8_t inputs = kIdleInputs | kFtdiCts | kFtdiDsr;
  const bool dtr_on = (pins_ & kFtdiDtr) == 0;
  // Without an adapter CTS and DSR stay high, whatever DTR does.
  if (!controller_.faults().no_adapter) {
    if (dtr_on) inputs &= static_cast<std::uint8_t>(~kFtdiDsr);
    if (controller_.DataLine(t_ns) != 0) inputs &= static_cast<std::uint8_t>(~kFtdiCts);
  }
  pins_ = static_cast<std::uint8_t>((pins_ & kOutputPins) | inputs);
  return pins_;
}

}  // namespace orv::sim
