// The emulated adapter and controller behind the browser tests' stand-in
// navigator.serial (serial_stand_in.js), as a wasm module of its own: the
// port the page opens through Web Serial drives the same emulator the
// command line's tests use, on its virtual clock, which is the page's clock
// too (the stand-in replaces performance.now() and the page's sleep).
//
// Calls as setSignals() and getSignals() make them: both lines in one
// call are one SetLines (one access, as a tty's TIOCMSET), one line an
// Escape, break an Escape.
#include <emscripten.h>

#include <memory>
#include <string>

#include "platform/serial_port.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"
#include "wire_trace.h"

namespace {

using namespace orv;

constexpr int kKeep = -1;

struct Bench {
  std::unique_ptr<sim::SimulatedMachine> machine;
  std::unique_ptr<platform::SerialPort> port;
  std::string text;  // the last string handed out
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

}  // namespace

extern "C" {

// A fresh controller (controller_json "" for the default one) behind a
// mainboard UART (usb_call_ms 0) or a CH340 cable at usb_call_ms per line
// call. 0 when the controller file is refused.
EMSCRIPTEN_KEEPALIVE int emu_start(const char* controller_json, int usb_call_ms) {
  Bench& bench = TheBench();
  std::string error;
  std::optional<sim::ControllerModel> model =
      *controller_json == 0 ? sim::DefaultControllerModel()
                            : sim::ParseControllerFile(controller_json, &error);
  if (!model) return 0;
  bench.port.reset();
  bench.machine =
      std::make_unique<sim::SimulatedMachine>(std::move(*model), sim::TimeBase::kVirtual);
  sim::SimulatedAdapter adapter;
  if (usb_call_ms > 0) {
    adapter.kind = sim::SimulatedAdapter::Kind::kUsbSerial;
    adapter.call_ms = static_cast<std::uint32_t>(usb_call_ms);
  }
  bench.machine->UseAdapter(adapter);
  bench.machine->serial_adapter().RecordLines(true);
  return 1;
}

EMSCRIPTEN_KEEPALIVE int emu_open() {
  Bench& bench = TheBench();
  bench.port = bench.machine->platform().serial_ports->Open(bench.machine->com_name());
  return bench.port ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void emu_close() { TheBench().port.reset(); }

EMSCRIPTEN_KEEPALIVE int emu_set_signals(int dtr, int rts, int brk) {
  platform::SerialPort* port = TheBench().port.get();
  if (port == nullptr) return 0;
  using platform::LineEscape;
  bool ok = true;
  if (dtr != kKeep && rts != kKeep) {
    ok = port->SetLines(dtr, rts);
  } else if (dtr != kKeep) {
    ok = port->Escape(dtr != 0 ? LineEscape::kSetDtr : LineEscape::kClrDtr);
  } else if (rts != kKeep) {
    ok = port->Escape(rts != 0 ? LineEscape::kSetRts : LineEscape::kClrRts);
  }
  if (brk != kKeep) ok = ok && port->Escape(brk != 0 ? LineEscape::kSetBreak : LineEscape::kClrBreak);
  return ok ? 1 : 0;
}

// 1 clear to send, 2 data set ready; -1 when the port is closed.
EMSCRIPTEN_KEEPALIVE int emu_get_signals() {
  platform::SerialPort* port = TheBench().port.get();
  std::uint32_t status = 0;
  if (port == nullptr || !port->GetModemStatus(&status)) return -1;
  return ((status & platform::kModemCts) != 0 ? 1 : 0) |
         ((status & platform::kModemDsr) != 0 ? 2 : 0);
}

EMSCRIPTEN_KEEPALIVE double emu_now_ms() {
  return static_cast<double>(TheBench().machine->virtual_clock()->NowNs()) / 1e6;
}

EMSCRIPTEN_KEEPALIVE void emu_sleep_until_ms(double deadline_ms) {
  sim::VirtualClock& clock = *TheBench().machine->virtual_clock();
  const auto deadline = static_cast<std::uint64_t>(deadline_ms * 1e6 + 0.5);
  if (deadline > clock.NowNs()) clock.Advance(deadline - clock.NowNs());
}

// The wire trace since the start (wire_trace.h), as JSON text.
EMSCRIPTEN_KEEPALIVE const char* emu_trace() {
  Bench& bench = TheBench();
  bench.text =
      testing::WireTrace(bench.machine->controller(), bench.machine->serial_adapter()).dump();
  return bench.text.c_str();
}

// Forgets the trace so far.
EMSCRIPTEN_KEEPALIVE void emu_clear_trace() {
  Bench& bench = TheBench();
  bench.machine->controller().ClearLog();
  bench.machine->serial_adapter().RecordLines(true);
}

}  // extern "C"
