/*
 * Drives the data, clock and reset lines of a serial port, an FTDI chip or a parallel port, and
 * exchanges bits with the controller over them. Single line changes and whole exchanges alike
 * become steps for backend(); OpenPort chooses that backend for a serial port, and the native one
 * serves otherwise. Steps may stay queued, so waits, calibration and closing flush them.
 * DetectAdapter's result in state_ changes both the bit cycle and the handling of failed calls.
 * Exchange shifts the samples into RxValue and, inside a command, checks the time between runs.
 */
#include "link/link.h"

#include <algorithm>
#include <string>

#include "link/dtr_after_rts_port.h"
#include "link/ftdi_line_backend.h"
#include "link/lean_tty_backend.h"
#include "link/link_unstable.h"
#include "link/loop_back_proof.h"
#include "link/parallel_wiring.h"

namespace orv::link {
namespace {

using Kind = LineStep::Kind;

// How often a long wait lets the windows repaint.
constexpr std::uint32_t kRepaintIntervalMs = 40;

constexpr std::uint16_t kControlRegisterOffset = 2;
constexpr std::uint8_t kControlDirectionBit = 0x20;

// Serial configuration and read time-outs of an opened port.
constexpr std::uint32_t kBaud = 9600;
constexpr platform::ReadTimeouts kReadTimeouts{3, 0, 5};

constexpr int kCalibrationWindowMs = 50;
constexpr int kPollsPerDelayCount = 37000;

// Holds between the steps of a bit cycle, in delay units.
constexpr int kSerialHoldUnits = 2;
constexpr int kParallelHoldUnits = 1;
// Held once before each byte. With the adapter detected, a serial byte is 2 + 8 * 10 = 82 units,
// at least about 0.55 ms.
constexpr int kByteLeadUnits = 2;

// Why DSR did not follow DTR: the device could not switch or read its
// lines, or nothing looped them back.
std::string NoLoopBackReason(const platform::SerialPort* port) {
  // OpenFtdiPort sets no state_.port, so a chip in bit-bang mode can arrive here with null.
  if (port == nullptr) return {};
  std::string reason = port->Failure();
  // The port's own failure text wins; the loop-back text serves only when the calls report none.
  if (reason.empty() && !port->Device().empty()) {
    reason = port->Device() +
             ": DSR does not follow DTR, so no adapter answers on this device. Plug the adapter "
             "in here, or choose the port it is plugged into.";
  }
  return reason;
}

}  // namespace

Link::Link(LinkState& state, const platform::Platform& platform, std::string& error_text,
           LinkHost& host)
    : state_(state),
      platform_(platform),
      error_text_(error_text),
      host_(host),
      native_(state, platform, host) {}

// The span points at a local, so a backend that queues the step must copy it before Run returns.
// Clearing samples_ first leaves ReadDataIn only its own sample.
void Link::Step(Kind kind, int value) {
  const LineStep step{kind, value};
  samples_.clear();
  backend().Run({&step, 1}, samples_);
}

// Any nonzero value counts as 1, so a masked bit such as 0x80 can be passed as it is.
void Link::SetDataOut(int bit) {
  Step(Kind::kDataOut, bit != 0 ? 1 : 0);
}

void Link::SetClock(int level) {
  Step(Kind::kClock, level != 0 ? 1 : 0);
}

void Link::SetReset(ResetLine reset) {
  Step(Kind::kReset, reset == ResetLine::kReleased ? 1 : 0);
}

// A sample makes the backend put all earlier queued steps on the lines first, so this also acts as
// a flush.
int Link::ReadDataIn() {
  Step(Kind::kSample, 0);
  return samples_.empty() ? 0 : samples_.front();
}

void Link::Poll() {
  backend().Poll();
}

// Goes to native_ directly, since only the native backend drives parallel lines.
void Link::WriteParallel() {
  native_.WriteParallel();
}

void Link::ReadParallel() {
  native_.ReadParallel();
}

void Link::SetLinesIdle() {
  if (Serial()) return;
  constexpr std::uint32_t kLines = kParallelData | kParallelClock | kParallelReset;
  if (state_.direct_port_io && platform_.port_io != nullptr) {
    const std::uint16_t control_address =
        static_cast<std::uint16_t>(state_.parallel_base + kControlRegisterOffset);
    auto control = static_cast<std::uint8_t>(platform_.port_io->In16(control_address) & 0xFF);
    // Only the direction bit changes; the other control bits go back as read. This precedes the
    // data write, with a wait between, so that the port is already driving its lines when the idle
    // levels arrive.
    control = static_cast<std::uint8_t>(control & ~kControlDirectionBit);
    platform_.port_io->Out8(control_address, control);
    WaitMs(10);
    state_.parallel_out &= ~kLines;
    WriteParallel();
    WaitMs(10);
  } else if (state_.port_driver_available && platform_.port_io != nullptr) {
    state_.parallel_out &= ~kLines;
    WriteParallel();
  }
}

// Tries an FTDI chip first, then a tty of the same name. A port that is already open is left as it
// is, with its backend.
int Link::OpenPort() {
  if (state_.port_open) return 0;
  state_.port_failure.clear();
  if (platform_.ftdi_ports != nullptr) {
    if (std::optional<platform::FtdiSelector> chip = platform_.ftdi_ports->Find(state_.port_name)) {
      if (OpenFtdiPort(*chip) == 0) return 0;
      // A tty that is an FTDI chip still works as a tty (the udev rule for
      // the USB device may be missing); only a chip mapped as such fails.
      if (platform_.ftdi_ports->MappedToChip(state_.port_name)) return 1;
    }
  }
  state_.port =
      platform_.serial_ports != nullptr ? platform_.serial_ports->Open(state_.port_name) : nullptr;
  if (!state_.port) {
    state_.port_failure =
        platform_.serial_ports != nullptr ? platform_.serial_ports->OpenFailure() : "";
    return PortFailed("COM-Init-Error!");
  }
  // A port that opened but cannot be configured is closed again: it is held
  // exclusively and could not be opened again in this run otherwise.
  auto configuration_failed = [this](const char* text) {
    // The reason is taken before reset destroys the port that reports it.
    state_.port_failure = state_.port->Failure();
    state_.port.reset();
    return PortFailed(text);
  };
  platform::SerialConfig config;
  // The current settings are read first, so whatever the four fields below do not cover goes back
  // as the device had it.
  if (!state_.port->GetConfig(&config)) {
    return configuration_failed("Kann COM-Port Einstellung nicht lesen.");
  }
  config.baud = kBaud;
  config.data_bits = 8;
  config.parity = platform::Parity::kNone;
  config.stop_bits = 1;
  if (!state_.port->SetConfig(config)) {
    return configuration_failed("Kann COM-Port Einstellung nicht schreiben.");
  }
  if (!state_.port->SetReadTimeouts(kReadTimeouts)) {
    return configuration_failed("Kann TIMEOUTS nicht schreiben.");
  }
  state_.port_open = true;
  const PortLineMode chosen =
      ChoosePortLineMode(state_.line_options, state_.port->Driver(), state_.port->UsbVendorId());
  // The driver was asked above, before the wrapper takes over the port. The backend is made last,
  // so its calls go through the wrapper.
  if (chosen.rts_waits_for_dtr) {
    state_.port = std::make_unique<DtrAfterRtsPort>(std::move(state_.port));
  }
  state_.status_is_copy = chosen.status_is_copy;
  state_.may_fake_break = chosen.may_fake_break;
  port_backend_ = factory_(state_, *platform_.ticks, chosen);
  return 0;
}

// port_open is set only once Start has worked; on an earlier return the local owners close the
// chip.
int Link::OpenFtdiPort(const platform::FtdiSelector& selector) {
  std::unique_ptr<platform::FtdiChip> chip =
      platform_.ftdi_ports->chips().Open(selector, &state_.port_failure);
  if (!chip) return PortFailed("COM-Init-Error!");
  // With neither product id nor serial number the text reads like "COM3 (FTDI cable)".
  const std::string device =
      state_.port_name + " (FTDI " +
      (selector.product_id == 0 && selector.serial.empty() ? std::string("cable")
                                                           : platform::FtdiSelectorText(selector)) +
      ")";
  auto backend = std::make_unique<FtdiLineBackend>(std::move(chip), device);
  if (!backend->Start(&state_.port_failure)) return PortFailed("COM-Init-Error!");
  port_backend_ = std::move(backend);
  state_.port_failure.clear();
  state_.port_open = true;
  state_.status_is_copy = false;  // each sample is read in step with the clock
  state_.may_fake_break = false;
  return 0;
}

std::unique_ptr<LineBackend> Link::MakeBackendFor(LinkState& state, platform::TickCounter& clock,
                                                  const PortLineMode& chosen) {
  switch (chosen.mode) {
    case LineMode::kLeanTty:
      return std::make_unique<LeanTtyBackend>(state, clock, chosen.status_settle_ns,
                                              chosen.settle_from_lag);
    case LineMode::kAuto:
    case LineMode::kNative:
      break;
  }
  // Null makes backend() fall back to native_.
  return nullptr;
}

void Link::ClosePort() {
  // Queued steps must go out while the port is still open; on a closed one they would do nothing.
  // The backend is then dropped before the port it works on.
  try {
    backend().Flush();
  } catch (const LineFailed&) {
    // The port closes all the same; the command that failed has said why.
  }
  port_backend_.reset();
  state_.port.reset();
  state_.port_open = false;
}

void Link::ReleaseParallelPort() {
  if (platform_.port_io != nullptr) platform_.port_io->Release();
}

int Link::DetectAdapter() {
  if (!Serial()) return 0;
  if (OpenPort() != 0) return 1;
  // While this is false, CheckLineCall lets a failed call pass unless the device is gone, so the
  // failure ends up in NoLoopBackReason instead of an exception.
  state_.adapter_detected = false;
  auto loop_back = [this](int data_out) {
    SetDataOut(data_out);
    WaitMs(150);
    return backend().ReadLoopBack() != 0;
  };
  // Both levels are tried because a DSR stuck on would pass the first test alone. On failure the
  // port stays open.
  if (!loop_back(1) || loop_back(0)) {
    state_.port_failure = NoLoopBackReason(state_.port.get());
    return PortFailed("No Adaptor found at " + state_.port_name + "\n");
  }
  // From here a failed line call throws, and each serial bit cycle raises data out before its
  // sample.
  state_.adapter_detected = true;
  return 0;
}

// Callers fill port_failure first, because it is handed to the host here.
int Link::PortFailed(std::string text) {
  error_text_ = std::move(text);
  host_.ExplainPortFailure(state_.port_failure);
  return 1;
}

// The stop request is looked at once, on entry, so one made during the wait takes effect at the
// next wait. WaitMs(0) still checks it and flushes.
void Link::WaitMs(std::uint32_t ms) {
  if (stop_ != nullptr && stop_->Requested() == StopRequest::kNow) throw StoppedNow{};
  backend().Flush();
  platform::TickCounter& ticks = *platform_.ticks;
  const std::uint32_t t0 = ticks.NowMs();
  if (ms == 0) return;
  // The sum may wrap, so times are compared only as unsigned differences. With t0 = 4294967290 and
  // ms = 10 the deadline is 4; at now = 2, now - t0 is 8 and the wait goes on.
  const std::uint32_t deadline = t0 + ms;
  for (;;) {
    const std::uint32_t now = ticks.NowMs();
    if (now - t0 >= ms) {
      if (ms >= kLoopBackSettleMs && Serial() && state_.status_is_copy) backend().LinesHeldStill();
      return;
    }
    // last_host_call_ outlives the call, so a series of short waits still repaints at the
    // interval.
    if (now - last_host_call_ >= kRepaintIntervalMs) {
      last_host_call_ = now;
      host_.WhileWaiting();
    }
    // Sleep to the deadline or the next repaint, whichever comes first.
    const std::uint32_t repaint = last_host_call_ + kRepaintIntervalMs;
    // Both differences are above zero here. With now = 100, a repaint due at 130 and a deadline of
    // 115, it sleeps to 115.
    ticks.SleepUntilTick(repaint - now < deadline - now ? repaint : deadline);
  }
}

std::string Link::FakedBreak() {
  if (!Serial() || !state_.port_open || !state_.may_fake_break) return {};
  SetReset(ResetLine::kActive);
  // Flushed before the clock is read, so the first change to active is not timed.
  backend().Flush();
  platform::TickCounter& ticks = *platform_.ticks;
  const std::uint64_t start = ticks.NowNs();
  SetReset(ResetLine::kReleased);
  SetReset(ResetLine::kActive);
  // Flush returns only when both steps are on the lines, so the time includes any wait inside the
  // driver. Reset is left active, whichever result follows.
  backend().Flush();
  if (ticks.NowNs() - start < kFakedBreakNs) return {};
  const std::string device = state_.port->Device();
  return state_.port_name + (device.empty() ? "" : " (" + device + ")") + ": a CH34x cable (" +
         state_.port->Driver() +
         ") that cannot hold a break: its driver sends a NUL byte at the lowest rate instead (the "
         "kernel logs \"break control not supported\"), so it cannot reset the controller. Use "
         "another cable (FTDI, CP2102, PL2303).";
}

// The hold may stay queued: it spaces the steps on the wire and need not delay the caller.
void Link::BitDelay(int units) {
  Step(Kind::kHold, units);
}

void Link::CalibrateDelay() {
  // Steps still queued would otherwise use up part of the window and lower the count.
  backend().Flush();
  state_.bit_delay_count = 0;
  const std::uint32_t t0 = platform_.ticks->NowMs();
  std::uint32_t t = 0;
  do {
    t = platform_.ticks->NowMs();
    Poll();
    ++state_.bit_delay_count;
  } while (t - t0 < static_cast<std::uint32_t>(kCalibrationWindowMs));
  // The added 1 keeps the count above zero: 36999 polls give 1, 37000 give 2 and 74000 give 3.
  state_.bit_delay_count = state_.bit_delay_count / kPollsPerDelayCount + 1;
}

void Link::AppendBitCycle(int bit, std::vector<LineStep>& steps) const {
  if (Serial()) {
    constexpr int h = kSerialHoldUnits;
    // Data out is set and held before the clock rises. The controller reads it on that edge only,
    // so the changes made further down, while the clock is high, do not alter the bit sent.
    steps.insert(steps.end(),
                 {{Kind::kDataOut, bit}, {Kind::kHold, h}, {Kind::kClock, 1}, {Kind::kHold, h}});
    // Where samples are proven, data out that is 1 already goes low first:
    // the change to 1 before the sample is then always one made after the
    // rising clock, after the controller's bit shows (link/loop_back_proof.h).
    if (bit == 1 && ProvesSamples(state_)) steps.push_back({Kind::kDataOut, 0});
    // The detected adapter reads the controller's bit with data out at 1.
    if (state_.adapter_detected) steps.insert(steps.end(), {{Kind::kDataOut, 1}, {Kind::kHold, h}});
    steps.insert(steps.end(),
                 {{Kind::kSample, 0}, {Kind::kHold, h}, {Kind::kClock, 0}, {Kind::kHold, h}});
  } else {
    constexpr int h = kParallelHoldUnits;
    // Needs no change of data out before the sample, and the clock falls right after it: 3 units a
    // bit, against 10 on a serial port with the adapter detected.
    steps.insert(steps.end(), {{Kind::kDataOut, bit},
                               {Kind::kHold, h},
                               {Kind::kClock, 1},
                               {Kind::kHold, h},
                               {Kind::kSample, 0},
                               {Kind::kClock, 0},
                               {Kind::kHold, h}});
  }
}

void Link::Exchange(int top, int lead_units) {
  steps_.clear();
  if (lead_units > 0) steps_.push_back({Kind::kHold, lead_units});
  // Highest bit first; bits of TxValue above `top` are ignored. The whole exchange is one run, so
  // a backend can pack it.
  for (int bit = top; bit >= 0; --bit) AppendBitCycle((state_.tx_value >> bit) & 1, steps_);
  samples_.clear();
  const std::uint64_t run_start = platform_.ticks->NowNs();
  backend().Run(steps_, samples_);
  const std::uint64_t run_end = platform_.ticks->NowNs();
  // Checked before the samples are stored, so when this throws, RxValue lacks this run's bits.
  CheckByteGap(backend().LastRise().value_or(CallSpan{run_start, run_end}));
  auto rx = static_cast<std::uint32_t>(state_.rx_value);
  // Each sample enters at the bottom: 1, 0, 1 on an empty value gives 1, 2, 5. Unsigned arithmetic
  // lets old top bits fall out without signed overflow.
  for (int sample : samples_) rx = rx * 2 + static_cast<std::uint32_t>(sample);
  state_.rx_value = static_cast<std::int32_t>(rx);
}

// The first byte of a command has no predecessor and only records its rise.
void Link::CheckByteGap(const CallSpan& rise) {
  if (!in_command_) return;
  if (previous_rise_) {
    // The controller took each byte at its last rising clock, somewhere in
    // the call that made it: the gap is at most this.
    const std::uint64_t gap = rise.end_ns - previous_rise_->begin_ns;
    gaps_.longest_ns = std::max(gaps_.longest_ns, gap);
    gaps_.total_ns += gap;
    ++gaps_.count;
    // With calls at 10 to 12 ms and 111 to 113 ms the gap counts as 103 ms and throws, though it
    // may have been 99. The gap is in the statistics by then.
    if (gap > kLongestByteGapNs) {
      throw Unstable(state_, "two bytes of one command came " + std::to_string(gap / 1'000'000) +
                                 " ms apart, and the controller waits " +
                                 std::to_string(kLongestByteGapNs / 1'000'000) +
                                 " ms at most. Try another USB socket, or an FTDI cable in "
                                 "bit-bang mode.");
    }
  }
  previous_rise_ = rise;
}

// Forgetting the last rise keeps the pause between two commands out of the gaps. Commands do not
// nest: an inner EndCommand ends the outer one too.
void Link::BeginCommand() {
  in_command_ = true;
  previous_rise_.reset();
}

void Link::EndCommand() {
  in_command_ = false;
  previous_rise_.reset();
}

void Link::ExchangeByte() {
  state_.rx_value = 0;
  Exchange(7, kByteLeadUnits);
  state_.rx_value &= 0xFF;
}

// Only the low eight bits go out: 0x1A5 is sent as 0xA5.
int Link::SendByte(int byte) {
  state_.tx_value = byte;
  ExchangeByte();
  return state_.rx_value;
}

// RxValue is not cleared, so a second word moves the first one up: 0x1234 followed by 0xABCD gives
// 0x1234ABCD. A caller that wants one word alone clears it first.
void Link::ExchangeWord() {
  Exchange(15, 0);
}

}  // namespace orv::link
