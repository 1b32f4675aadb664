/*
 * Plays serial adapters and a parallel port in front of the emulated controller, on the simulated
 * clock. A serial call is refused if the cable is gone; otherwise the adapter charges its time,
 * changes the line levels and shows them to the timing judge and the controller. Status comes back
 * the other way, from the controller's data line, either live or as a delayed report. A faked
 * break ends by itself between calls, so the adapter catches up with it before and after charging
 * time. The parallel port maps register bits to the same lines.
 */
#include "sim/emulated_ports.h"

namespace orv::sim {

using platform::LineEscape;

// DTR is the controller's data, RTS its clock, and an active break releases its reset. The judge
// is shown only DTR and RTS.
void SerialAdapter::Notify() {
  const PcLines lines{dtr_, rts_, break_};
  if (recording_) lines_seen_.push_back(lines);
  judge_.OnLines(dtr_, rts_, clock_.NowNs());
  controller_.OnLines(lines, clock_.NowNs());
}

void SerialAdapter::EndFakeBreak() {
  const std::uint64_t until = fake_break_low_until_ns_;
  // Zero means that no faked break is running. The controller is told the moment the break ended,
  // not the present time, so this must run before any later line change is passed on.
  if (!break_ || until == 0 || clock_.NowNs() < until) return;
  break_ = false;
  const PcLines lines{dtr_, rts_, break_};
  if (recording_) lines_seen_.push_back(lines);
  controller_.OnLines(lines, until);
  fake_break_low_until_ns_ = 0;
}

void SerialAdapter::Opened() {
  open_ = true;
  reports_.Reset(model_.timing.seed);
  // Both are reset from the model's seed at each opening; the xor gives this one a different seed.
  slow_calls_.Reset(model_.timing.seed ^ 0x5eed);
  fake_break_low_until_ns_ = 0;
  fake_break_done_ns_ = 0;
  // A freshly opened port has DTR, RTS and the break clear: the adapter
  // holds the controller in reset.
  dtr_ = 0;
  rts_ = 0;
  pc_rts_ = 0;
  break_ = false;
  judge_.Forget();
  Notify();
}

// Dropping the break puts the controller back into reset.
void SerialAdapter::Closed() {
  open_ = false;
  reports_.Reset(model_.timing.seed);
  dtr_ = 0;
  rts_ = 0;
  pc_rts_ = 0;
  break_ = false;
  judge_.Forget();
  Notify();
}

PortModel NativePortModel() { return {}; }

PortModel UsbSerialPortModel(std::uint32_t call_ms) {
  constexpr std::uint64_t kNsPerMs = 1'000'000;
  PortModel model;
  model.driver = "ch341-uart";
  model.call_ns = call_ms * kNsPerMs;
  model.status_delay_ns = kUsbStatusReportNs;
  return model;
}

PortModel Cp2102PortModel(std::uint32_t call_ms) {
  PortModel model = UsbSerialPortModel(call_ms);
  model.driver = "cp210x";
  // This model pays a full call for each status read and gets the status without the report delay.
  model.status_read_ns = model.call_ns;
  model.status_delay_ns = 0;
  return model;
}

PortModel FakeBreakCh34xPortModel(std::uint32_t call_ms) {
  PortModel model = UsbSerialPortModel(call_ms);
  model.fakes_break = true;
  return model;
}

PortModel WindowsUsbSerialPortModel(std::uint32_t call_ms) {
  PortModel model = UsbSerialPortModel(call_ms);
  model.driver = "CH341SER_A64";
  // SetLines then needs two calls, so it costs twice the call time.
  model.lines_at_once = false;
  return model;
}

PortModel UsbserPortModel(std::uint32_t call_ms) {
  PortModel model = WindowsUsbSerialPortModel(call_ms);
  model.driver = "usbser";
  model.rts_waits_for_dtr = true;
  return model;
}

// A zero cost stands for a port without a per-call time: it is charged as a plain port access and
// gets no slow-call extra.
void SerialAdapter::ChargeCall(std::uint64_t ns) {
  if (ns > 0) {
    clock_.Spend(ns + slow_calls_.Extra(model_.timing));
  } else {
    clock_.ChargePortAccess();
  }
  ++accesses_;
}

void SerialAdapter::Record(LineEvent::Kind kind, LineEscape escape, std::uint32_t status) {
  if (recording_) {
    line_events_.push_back({kind, escape, dtr_, rts_, break_, status, clock_.NowNs()});
  }
}

// DSR follows DTR through the adapter's loop-back, and CTS carries the controller's data. With DTR
// on and the data line low, only the DSR bit is set; without an adapter, neither is.
std::uint32_t SerialAdapter::LiveStatus() {
  std::uint32_t status = 0;
  if (!controller_.faults().no_adapter) {
    if (dtr_ != 0) status |= platform::kModemDsr;
    if (controller_.DataLine(clock_.NowNs()) != 0) status |= platform::kModemCts;
  }
  return status;
}

void SerialAdapter::KeepLiveStatus() {
  if (Reports()) reports_.Live(clock_.NowNs(), LiveStatus());
}

void SerialAdapter::Escape(LineEscape escape) {
  EndFakeBreak();
  // Clearing a faked break waits until its byte is out.
  if (escape == LineEscape::kClrBreak && clock_.NowNs() < fake_break_done_ns_) {
    clock_.Spend(fake_break_done_ns_ - clock_.NowNs());
  }
  ChargeCall(model_.call_ns);
  // The time just charged may have run past the end of a faked break, which has to reach the
  // controller before this call's own change.
  EndFakeBreak();
  ++escapes_;
  // pc_rts_ is what the PC asked for, rts_ what is on the line. Where RTS waits for DTR, setting
  // RTS changes only pc_rts_, and the next DTR call brings both lines out together.
  switch (escape) {
    case LineEscape::kSetDtr: dtr_ = 1; rts_ = pc_rts_; break;
    case LineEscape::kClrDtr: dtr_ = 0; rts_ = pc_rts_; break;
    case LineEscape::kSetRts: pc_rts_ = 1; break;
    case LineEscape::kClrRts: pc_rts_ = 0; break;
    case LineEscape::kSetBreak: break_ = true; break;
    case LineEscape::kClrBreak: break_ = false; break;
  }
  // break_ goes on as usual, but its end is already fixed; EndFakeBreak turns it off once the
  // clock gets there.
  if (model_.fakes_break && escape == LineEscape::kSetBreak) {
    fake_break_low_until_ns_ = clock_.NowNs() + kFakeBreakLowNs;
    fake_break_done_ns_ = clock_.NowNs() + kFakeBreakNs;
  } else if (escape == LineEscape::kClrBreak) {
    fake_break_low_until_ns_ = 0;
  }
  if (!model_.rts_waits_for_dtr) rts_ = pc_rts_;
  Record(LineEvent::Kind::kEscape, escape, 0);
  Notify();
  // Comes after Notify so that the status reflects the controller's reaction to the change.
  KeepLiveStatus();
}

void SerialAdapter::SetLines(int dtr, int rts) {
  if (!model_.lines_at_once) {
    // RTS goes first because a driver that holds RTS back puts it out with the DTR call that
    // follows. In the other order the new clock level would stay off the line.
    Escape(rts != 0 ? LineEscape::kSetRts : LineEscape::kClrRts);
    Escape(dtr != 0 ? LineEscape::kSetDtr : LineEscape::kClrDtr);
    return;
  }
  EndFakeBreak();
  ChargeCall(model_.call_ns);
  EndFakeBreak();
  ++escapes_;
  // Both lines change in one transfer; which one the controller sees first
  // is not known. The emulator takes the worse order: the clock first, so a
  // rising edge merged with data out samples the old data.
  pc_rts_ = rts != 0 ? 1 : 0;
  // Going from data 0, clock 0 to data 1, clock 1, the controller sees clock 1 with data 0 first
  // and takes in a 0. With the clock unchanged there is only the one Notify below.
  if (rts_ != pc_rts_) {
    rts_ = pc_rts_;
    Notify();
  }
  dtr_ = dtr != 0 ? 1 : 0;
  Record(LineEvent::Kind::kSetLines, LineEscape::kClrDtr, 0);
  Notify();
  KeepLiveStatus();
}

std::uint32_t SerialAdapter::ModemStatus() {
  EndFakeBreak();
  ChargeCall(model_.status_read_ns);
  EndFakeBreak();
  ++status_reads_;
  // Read after the call's time is charged. The controller is asked even when the caller gets a
  // delayed copy.
  const std::uint32_t live = LiveStatus();
  if (Reports()) reports_.Live(clock_.NowNs(), live);
  const std::uint32_t status =
      Reports() ? reports_.Copy(clock_.NowNs(), model_.status_delay_ns, model_.timing) : live;
  Record(LineEvent::Kind::kStatusRead, LineEscape::kClrDtr, status);
  return status;
}

EmulatedSerialPort::EmulatedSerialPort(SerialAdapter& adapter) : adapter_(adapter) {
  config_.baud = 115200;
  adapter_.Opened();
}

EmulatedSerialPort::~EmulatedSerialPort() { adapter_.Closed(); }

bool EmulatedSerialPort::GetConfig(platform::SerialConfig* config) {
  if (adapter_.port_faults_.fail_get_config) return false;
  *config = config_;
  return true;
}

bool EmulatedSerialPort::SetConfig(const platform::SerialConfig& config) {
  // On failure the earlier settings stay and GetConfig keeps returning them.
  if (adapter_.port_faults_.fail_set_config) return false;
  config_ = config;
  return true;
}

// The timeouts themselves are not kept.
bool EmulatedSerialPort::SetReadTimeouts(const platform::ReadTimeouts&) {
  return !adapter_.port_faults_.fail_set_timeouts;
}

// Guards the line and status calls. A refused call is counted but costs no simulated time and
// leaves the lines alone.
bool EmulatedSerialPort::Refused() {
  if (!adapter_.gone()) return false;
  ++adapter_.refused_calls_;
  return true;
}

bool EmulatedSerialPort::Escape(LineEscape escape) {
  if (Refused()) return false;
  adapter_.Escape(escape);
  return true;
}

bool EmulatedSerialPort::SetLines(int dtr, int rts) {
  if (Refused()) return false;
  adapter_.SetLines(dtr, rts);
  return true;
}

std::string EmulatedSerialPort::Driver() const { return adapter_.port_model().driver; }

std::string EmulatedSerialPort::Failure() const {
  return adapter_.gone() ? "the emulated cable is gone: it was pulled out" : "";
}

bool EmulatedSerialPort::GetModemStatus(std::uint32_t* status) {
  if (Refused()) return false;
  *status = adapter_.ModemStatus();
  return true;
}


std::unique_ptr<platform::SerialPort> EmulatedSerialPorts::Open(std::string_view com_name) {
  // Cleared first so that an earlier reason does not linger. A port already held returns null with
  // no reason, and this is tested before a pulled cable.
  open_failure_.clear();
  auto it = adapters_.find(com_name);
  if (it == adapters_.end()) {
    if (fallback_ == nullptr) return nullptr;
    std::unique_ptr<platform::SerialPort> port = fallback_->Open(com_name);
    if (!port) open_failure_ = fallback_->OpenFailure();
    return port;
  }
  if (it->second->is_open()) return nullptr;  // held by another user
  if (it->second->gone()) {
    open_failure_ = std::string(com_name) + ": the emulated cable is gone";
    return nullptr;
  }
  return std::make_unique<EmulatedSerialPort>(*it->second);
}

void EmulatedParallelPort::Write(std::uint16_t address, std::uint8_t value) {
  // Charged before anything else, so the judge and the controller see the access at its end.
  // Writes to other addresses cost time too but have no effect.
  clock_.ChargePortAccess();
  ++accesses_;
  if (address == base_) {
    data_ = value;
    judge_.OnLines(value & 0x01, (value >> 1) & 0x01, clock_.NowNs());
    // Bit 0 is data, bit 1 the clock and bit 3 releases reset: 0x0B sets all three.
    controller_.OnLines(PcLines{value & 0x01, (value >> 1) & 0x01, (value & 0x08) != 0},
                        clock_.NowNs());
  } else if (address == base_ + 2) {
    constexpr std::uint8_t kDirectionBit = 0x20;  // set: the data lines are inputs
    // Only the change from input to output is reported; writing a clear bit again is not.
    if ((control_ & kDirectionBit) != 0 && (value & kDirectionBit) == 0) {
      judge_.OnOutputsEnabled(clock_.NowNs());
    }
    control_ = value;
  }
}

std::uint16_t EmulatedParallelPort::Read(std::uint16_t address) {
  clock_.ChargePortAccess();
  ++accesses_;
  if (address == base_) {
    // A read at the base address returns two registers, data in the low byte and status in the
    // high one. With 0x0B written and the controller's line high, the status is 0xC0 and the
    // result 0xC00B.
    std::uint8_t status = 0x80;
    if (controller_.DataLine(clock_.NowNs()) != 0) status |= 0x40;
    return static_cast<std::uint16_t>(data_ | (status << 8));
  }
  if (address == base_ + 2) return control_;
  return 0xFFFF;
}

void EmulatedParallelPort::Out8(std::uint16_t address, std::uint8_t value) {
  Write(address, value);
}

std::uint16_t EmulatedParallelPort::In16(std::uint16_t address) { return Read(address); }

void EmulatedParallelPort::WritePortUshort(std::uint16_t address, std::uint16_t value) {
  // The upper byte is dropped, so a 16-bit write does not reach the next register.
  Write(address, static_cast<std::uint8_t>(value & 0xFF));
}

std::uint32_t EmulatedParallelPort::ReadPortUlong(std::uint16_t address) {
  // The upper 16 bits of the result are zero.
  return Read(address);
}

}  // namespace orv::sim
