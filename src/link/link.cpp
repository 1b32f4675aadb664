#include "link/link.h"

namespace orv::link {
namespace {

using platform::LineEscape;

// How often a long wait lets the windows repaint.
constexpr std::uint32_t kRepaintIntervalMs = 40;

// Parallel data register bits.
constexpr std::uint32_t kParallelData = 0x01;
constexpr std::uint32_t kParallelClock = 0x02;
constexpr std::uint32_t kParallelReset = 0x08;  // 1 = released
constexpr std::uint16_t kParallelDataIn = 0x4000;
constexpr std::uint16_t kControlRegisterOffset = 2;
constexpr std::uint8_t kControlDirectionBit = 0x20;

// Serial configuration and read time-outs of an opened port.
constexpr std::uint32_t kBaud = 9600;
constexpr platform::ReadTimeouts kReadTimeouts{3, 0, 5};

constexpr int kCalibrationWindowMs = 50;
constexpr int kPollsPerDelayCount = 37000;

void SetBit(std::uint32_t& value, std::uint32_t mask, bool on) {
  value = on ? (value | mask) : (value & ~mask);
}

}  // namespace

Link::Link(LinkState& state, const platform::Platform& platform, std::string& error_text,
           LinkHost& host)
    : state_(state), platform_(platform), error_text_(error_text), host_(host) {}

void Link::Escape(LineEscape escape) {
  if (state_.port_open && state_.port) state_.port->Escape(escape);
}

void Link::SetDataOut(int bit) {
  if (Serial()) {
    Escape(bit != 0 ? LineEscape::kSetDtr : LineEscape::kClrDtr);
  } else {
    SetBit(state_.parallel_out, kParallelData, bit != 0);
    WriteParallel();
  }
}

void Link::SetClock(int level) {
  if (Serial()) {
    Escape(level != 0 ? LineEscape::kSetRts : LineEscape::kClrRts);
  } else {
    SetBit(state_.parallel_out, kParallelClock, level != 0);
    WriteParallel();
  }
}

void Link::SetReset(ResetLine reset) {
  const bool released = reset == ResetLine::kReleased;
  if (Serial()) {
    // The adapter drives reset from TXD: a break releases the controller.
    Escape(released ? LineEscape::kSetBreak : LineEscape::kClrBreak);
  } else {
    SetBit(state_.parallel_out, kParallelReset, released);
    WriteParallel();
  }
}

int Link::ReadDataIn() {
  if (Serial()) {
    if (state_.port_open && state_.port) state_.port->GetModemStatus(&state_.modem_status);
    return (state_.modem_status & platform::kModemCts) != 0 ? 1 : 0;
  }
  ReadParallel();
  return (state_.parallel_in & kParallelDataIn) != 0 ? 1 : 0;
}

void Link::Poll() {
  if (Serial()) {
    ReadDataIn();
  } else {
    ReadParallel();
  }
}

void Link::WriteParallel() {
  if (state_.direct_port_io && platform_.port_io != nullptr) {
    platform_.port_io->Out8(state_.parallel_base,
                            static_cast<std::uint8_t>(state_.parallel_out & 0xFF));
  } else if (state_.port_driver_available && platform_.port_io != nullptr) {
    platform_.port_io->WritePortUshort(state_.parallel_base,
                                       static_cast<std::uint16_t>(state_.parallel_out));
  } else {
    host_.DriverAccessFailed();
  }
}

void Link::ReadParallel() {
  if (state_.direct_port_io && platform_.port_io != nullptr) {
    state_.parallel_in = platform_.port_io->In16(state_.parallel_base);
  } else if (state_.port_driver_available && platform_.port_io != nullptr) {
    state_.parallel_in =
        static_cast<std::uint16_t>(platform_.port_io->ReadPortUlong(state_.parallel_base) &
                                   0xFFFF);
  } else {
    host_.DriverAccessFailed();
  }
}

void Link::SetLinesIdle() {
  if (Serial()) return;
  constexpr std::uint32_t kLines = kParallelData | kParallelClock | kParallelReset;
  if (state_.direct_port_io && platform_.port_io != nullptr) {
    const std::uint16_t control_address =
        static_cast<std::uint16_t>(state_.parallel_base + kControlRegisterOffset);
    auto control = static_cast<std::uint8_t>(platform_.port_io->In16(control_address) & 0xFF);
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

int Link::OpenPort() {
  if (state_.port_open) return 0;
  state_.port = platform_.serial_ports != nullptr
                    ? platform_.serial_ports->Open(state_.port_name)
                    : nullptr;
  if (!state_.port) {
    error_text_ = "COM-Init-Error!";
    return 1;
  }
  // A port that opened but cannot be configured is closed again: it is held
  // exclusively and could not be opened again in this run otherwise.
  platform::SerialConfig config;
  if (!state_.port->GetConfig(&config)) {
    error_text_ = "Kann COM-Port Einstellung nicht lesen.";
    state_.port.reset();
    return 1;
  }
  config.baud = kBaud;
  config.data_bits = 8;
  config.parity = platform::Parity::kNone;
  config.stop_bits = 1;
  if (!state_.port->SetConfig(config)) {
    error_text_ = "Kann COM-Port Einstellung nicht schreiben.";
    state_.port.reset();
    return 1;
  }
  if (!state_.port->SetReadTimeouts(kReadTimeouts)) {
    error_text_ = "Kann TIMEOUTS nicht schreiben.";
    state_.port.reset();
    return 1;
  }
  state_.port_open = true;
  return 0;
}

void Link::ClosePort() {
  state_.port.reset();
  state_.port_open = false;
}

int Link::DetectAdapter() {
  if (!Serial()) return 0;
  if (OpenPort() != 0) return 1;
  state_.adapter_detected = false;
  auto loop_back = [this](LineEscape dtr) {
    state_.port->Escape(dtr);
    WaitMs(150);
    state_.port->GetModemStatus(&state_.modem_status);
    return (state_.modem_status & platform::kModemDsr) != 0;
  };
  if (!loop_back(LineEscape::kSetDtr) || loop_back(LineEscape::kClrDtr)) {
    error_text_ = "No Adaptor found at " + state_.port_name + "\n";
    return 1;
  }
  state_.adapter_detected = true;
  return 0;
}

void Link::WaitMs(std::uint32_t ms) {
  const std::uint32_t t0 = platform_.ticks->NowMs();
  if (ms == 0) return;
  for (;;) {
    const std::uint32_t now = platform_.ticks->NowMs();
    if (now - t0 >= ms) return;
    if (now - last_host_call_ >= kRepaintIntervalMs) {
      last_host_call_ = now;
      host_.WhileWaiting();
    }
  }
}

void Link::BitDelay(int units) {
  if (state_.bit_delay_count == 0) state_.bit_delay_count = 1;
  if (units == 0) units = 1;
  const int polls = 5 * units;
  for (int i = 0; i < polls; ++i) {
    for (std::int32_t j = 0; j < state_.bit_delay_count; ++j) Poll();
  }
}

void Link::CalibrateDelay() {
  state_.bit_delay_count = 0;
  const std::uint32_t t0 = platform_.ticks->NowMs();
  std::uint32_t t = 0;
  do {
    t = platform_.ticks->NowMs();
    Poll();
    ++state_.bit_delay_count;
  } while (t - t0 < static_cast<std::uint32_t>(kCalibrationWindowMs));
  state_.bit_delay_count = state_.bit_delay_count / kPollsPerDelayCount + 1;
}

void Link::BitCycle(int bit) {
  auto rx = static_cast<std::uint32_t>(state_.rx_value);
  if (Serial()) {
    SetDataOut(bit);
    BitDelay(2);
    SetClock(1);
    BitDelay(2);
    if (state_.adapter_detected) {
      SetDataOut(1);
      BitDelay(2);
    }
    rx = rx * 2 + static_cast<std::uint32_t>(ReadDataIn());
    BitDelay(2);
    SetClock(0);
    BitDelay(2);
  } else {
    SetBit(state_.parallel_out, kParallelData, bit != 0);
    WriteParallel();
    BitDelay(1);
    SetBit(state_.parallel_out, kParallelClock, true);
    WriteParallel();
    BitDelay(1);
    ReadParallel();
    rx = rx * 2 + ((state_.parallel_in & kParallelDataIn) != 0 ? 1u : 0u);
    SetBit(state_.parallel_out, kParallelClock, false);
    WriteParallel();
    BitDelay(1);
  }
  state_.rx_value = static_cast<std::int32_t>(rx);
}

void Link::ExchangeByte() {
  state_.rx_value = 0;
  BitDelay(2);
  for (int bit = 7; bit >= 0; --bit) BitCycle((state_.tx_value >> bit) & 1);
  state_.rx_value &= 0xFF;
}

int Link::SendByte(int byte) {
  state_.tx_value = byte;
  ExchangeByte();
  return state_.rx_value;
}

void Link::ExchangeWord() {
  for (int bit = 15; bit >= 0; --bit) BitCycle((state_.tx_value >> bit) & 1);
}

}  // namespace orv::link
