#include "sim/emulated_ports.h"

namespace orv::sim {

using platform::LineEscape;

void SerialAdapter::Notify() {
  controller_.OnLines(PcLines{dtr_, rts_, break_}, clock_.NowNs());
}

void SerialAdapter::Opened() {
  open_ = true;
  // A freshly opened port has DTR, RTS and the break clear: the adapter
  // holds the controller in reset.
  dtr_ = 0;
  rts_ = 0;
  break_ = false;
  Notify();
}

void SerialAdapter::Closed() {
  open_ = false;
  dtr_ = 0;
  rts_ = 0;
  break_ = false;
  Notify();
}

void SerialAdapter::Escape(LineEscape escape) {
  clock_.ChargePortAccess();
  ++accesses_;
  ++escapes_;
  switch (escape) {
    case LineEscape::kSetDtr: dtr_ = 1; break;
    case LineEscape::kClrDtr: dtr_ = 0; break;
    case LineEscape::kSetRts: rts_ = 1; break;
    case LineEscape::kClrRts: rts_ = 0; break;
    case LineEscape::kSetBreak: break_ = true; break;
    case LineEscape::kClrBreak: break_ = false; break;
  }
  if (recording_) {
    line_events_.push_back(
        {LineEvent::Kind::kEscape, escape, dtr_, rts_, break_, 0, clock_.NowNs()});
  }
  Notify();
}

void SerialAdapter::SetLines(int dtr, int rts) {
  clock_.ChargePortAccess();
  ++accesses_;
  ++escapes_;
  dtr_ = dtr != 0 ? 1 : 0;
  rts_ = rts != 0 ? 1 : 0;
  if (recording_) {
    line_events_.push_back({LineEvent::Kind::kSetLines, LineEscape::kClrDtr, dtr_, rts_, break_,
                            0, clock_.NowNs()});
  }
  Notify();
}

std::uint32_t SerialAdapter::ModemStatus() {
  clock_.ChargePortAccess();
  ++accesses_;
  ++status_reads_;
  std::uint32_t status = 0;
  if (!controller_.faults().no_adapter) {
    if (dtr_ != 0) status |= platform::kModemDsr;
    if (controller_.DataLine(clock_.NowNs()) != 0) status |= platform::kModemCts;
  }
  if (recording_) {
    line_events_.push_back(
        {LineEvent::Kind::kStatusRead, LineEscape::kClrDtr, dtr_, rts_, break_, status,
         clock_.NowNs()});
  }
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
  if (adapter_.port_faults_.fail_set_config) return false;
  config_ = config;
  return true;
}

bool EmulatedSerialPort::SetReadTimeouts(const platform::ReadTimeouts&) {
  return !adapter_.port_faults_.fail_set_timeouts;
}

bool EmulatedSerialPort::Escape(LineEscape escape) {
  adapter_.Escape(escape);
  return true;
}

bool EmulatedSerialPort::GetModemStatus(std::uint32_t* status) {
  *status = adapter_.ModemStatus();
  return true;
}

void EmulatedSerialPort::SetModemLines(int dtr, int rts) { adapter_.SetLines(dtr, rts); }

std::unique_ptr<platform::SerialPort> EmulatedSerialPorts::Open(std::string_view com_name) {
  auto it = adapters_.find(com_name);
  if (it == adapters_.end()) {
    return fallback_ != nullptr ? fallback_->Open(com_name) : nullptr;
  }
  if (it->second->is_open()) return nullptr;  // held by another user
  return std::make_unique<EmulatedSerialPort>(*it->second);
}

void EmulatedParallelPort::Write(std::uint16_t address, std::uint8_t value) {
  clock_.ChargePortAccess();
  ++accesses_;
  if (address == base_) {
    data_ = value;
    controller_.OnLines(PcLines{value & 0x01, (value >> 1) & 0x01, (value & 0x08) != 0},
                        clock_.NowNs());
  } else if (address == base_ + 2) {
    control_ = value;
  }
}

std::uint16_t EmulatedParallelPort::Read(std::uint16_t address) {
  clock_.ChargePortAccess();
  ++accesses_;
  if (address == base_) {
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
  Write(address, static_cast<std::uint8_t>(value & 0xFF));
}

std::uint32_t EmulatedParallelPort::ReadPortUlong(std::uint16_t address) {
  return Read(address);
}

}  // namespace orv::sim
