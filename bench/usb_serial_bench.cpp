// Commands on a USB-serial cable without bit-bang (1 ms per line call)
// against the same commands on a native serial port, on the virtual clock:
// the emulated time of each with the lean tty backend and, for Read and
// Write, with the native backend as it drove such cables before; the ratio
// to native (whose time is the protocol's own waits) and the line calls per
// byte of each backend (goals lean: Read <= 6 s, Write <= 4 s, 8 KB update
// <= 20 min). Then, on the system clock, the CPU time over the wall time of
// a Read and an update on a native port (goal <= 2 %) and the wall time over
// the emulated time (goal <= 1.02).
//
//   ./build-release/bench/usb_serial_bench
//   ./build-release/bench/usb_serial_bench --benchmark_filter=Cpu
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>

#include "bench_commands.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"

namespace orv {
namespace {

constexpr int kUpdateBytes = 8192;
// The update on the system clock takes its real waits; a smaller one keeps
// the run short and shows the same proportion.
constexpr int kSystemClockUpdateBytes = 1024;
constexpr double kNsPerS = 1e9;

struct Cable {
  sim::PortModel port;
  link::LineMode mode;
};

// A CP2102-like cable: its status read is a USB control read too, 1 ms.
sim::PortModel PolledStatusCable() {
  sim::PortModel port = sim::UsbSerialPortModel(1);
  port.driver = "cp210x";
  port.status_read_ns = port.call_ns;
  port.status_delay_ns = 0;
  return port;
}

const Cable kNativePort{sim::NativePortModel(), link::LineMode::kAuto};
const Cable kLeanTty{sim::UsbSerialPortModel(1), link::LineMode::kAuto};
const Cable kLeanPolled{PolledStatusCable(), link::LineMode::kAuto};
// The CH340 cable as Windows drives it: one line a call (EscapeCommFunction).
const Cable kLeanWindows{sim::WindowsUsbSerialPortModel(1), link::LineMode::kAuto};
const Cable kNativeOnUsb{sim::UsbSerialPortModel(1), link::LineMode::kNative};
const Cable kNativeOnPolled{PolledStatusCable(), link::LineMode::kNative};

struct Outcome {
  double seconds = 0;
  double calls_per_byte = 0;
  bool ok = false;
};

// `patient`: a controller that waits for the next byte however long it
// takes, to see how long the slow ways would take at all.
Outcome OnVirtualClock(Command command, const Cable& cable, bool patient = false) {
  sim::ControllerModel model = sim::DefaultControllerModel();
  if (patient) model.command_timeout_ns = UINT64_MAX;
  sim::SimulatedMachine machine(model, sim::TimeBase::kVirtual);
  machine.serial_adapter().SetPortModel(cable.port);
  sim::VirtualClock& clock = *machine.virtual_clock();
  const std::uint64_t calls_before = machine.serial_adapter().accesses();
  const std::uint64_t bytes_before = machine.controller().bytes_total();
  const CommandRun run = RunCommand(
      command, machine, [&clock] { return clock.NowNs(); }, {cable.mode}, kUpdateBytes);
  Outcome outcome;
  outcome.seconds = static_cast<double>(run.end_ns - run.start_ns) / kNsPerS;
  const auto bytes = static_cast<double>(machine.controller().bytes_total() - bytes_before);
  outcome.calls_per_byte =
      static_cast<double>(machine.serial_adapter().accesses() - calls_before) / bytes;
  outcome.ok = run.ok;
  return outcome;
}

void BM_UsbSerialAgainstNative(benchmark::State& state) {
  const auto command = static_cast<Command>(state.range(0));
  for (auto _ : state) {
    const Outcome native = OnVirtualClock(command, kNativePort);
    const Outcome lean = OnVirtualClock(command, kLeanTty);
    const Outcome polled = OnVirtualClock(command, kLeanPolled);
    const Outcome windows = OnVirtualClock(command, kLeanWindows);
    if (!native.ok || !lean.ok || !polled.ok || !windows.ok) {
      state.SkipWithError("the command did not go through");
    }
    state.SetIterationTime(lean.seconds);
    state.counters["native_s"] = native.seconds;
    state.counters["lean_s"] = lean.seconds;
    state.counters["ratio"] = lean.seconds / native.seconds;
    state.counters["native_calls/byte"] = native.calls_per_byte;
    state.counters["lean_calls/byte"] = lean.calls_per_byte;
    state.counters["polled_s"] = polled.seconds;
    state.counters["polled_ratio"] = polled.seconds / native.seconds;
    state.counters["windows_s"] = windows.seconds;
    state.counters["windows/lean"] = windows.seconds / lean.seconds;
    if (command != Command::kUpdate) {
      // Hours for an update. Without a patient controller it fails: its bytes
      // are farther apart than the controller's command decoder waits.
      const Outcome before = OnVirtualClock(command, kNativeOnUsb, true);
      const Outcome before_polled = OnVirtualClock(command, kNativeOnPolled, true);
      state.counters["before_s"] = before.seconds;
      state.counters["before_polled_s"] = before_polled.seconds;
    }
  }
  state.SetLabel(CommandLabel(command));
}
BENCHMARK(BM_UsbSerialAgainstNative)
    ->Arg(static_cast<int>(Command::kRead))
    ->Arg(static_cast<int>(Command::kWrite))
    ->Arg(static_cast<int>(Command::kUpdate))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

std::uint64_t ClockNs(clockid_t id) {
  timespec t{};
  ::clock_gettime(id, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000ull +
         static_cast<std::uint64_t>(t.tv_nsec);
}

// The waits sleep: the processor is idle for nearly all of a command.
void BM_CpuOverWallOnSystemClock(benchmark::State& state) {
  const auto command = static_cast<Command>(state.range(0));
  const int bytes = kSystemClockUpdateBytes;
  for (auto _ : state) {
    const Outcome emulated = [&] {
      sim::SimulatedMachine machine(sim::DefaultControllerModel(), sim::TimeBase::kVirtual);
      sim::VirtualClock& clock = *machine.virtual_clock();
      const CommandRun run = RunCommand(
          command, machine, [&clock] { return clock.NowNs(); }, {}, bytes);
      return Outcome{static_cast<double>(run.end_ns - run.start_ns) / kNsPerS, 0, run.ok};
    }();
    sim::SimulatedMachine machine(sim::DefaultControllerModel(), sim::TimeBase::kSystem);
    const std::uint64_t cpu_before = ClockNs(CLOCK_PROCESS_CPUTIME_ID);
    const CommandRun run = RunCommand(
        command, machine, [] { return ClockNs(CLOCK_MONOTONIC); }, {}, bytes);
    const std::uint64_t cpu = ClockNs(CLOCK_PROCESS_CPUTIME_ID) - cpu_before;
    if (!run.ok || !emulated.ok) state.SkipWithError("the command did not go through");
    const double wall = static_cast<double>(run.end_ns - run.start_ns) / kNsPerS;
    state.SetIterationTime(wall);
    state.counters["wall_s"] = wall;
    state.counters["cpu_s"] = static_cast<double>(cpu) / kNsPerS;
    state.counters["cpu/wall_%"] = 100.0 * static_cast<double>(cpu) / kNsPerS / wall;
    state.counters["wall/emulated"] = wall / emulated.seconds;
  }
  state.SetLabel(command == Command::kUpdate ? "1 KB update" : CommandLabel(command));
}
BENCHMARK(BM_CpuOverWallOnSystemClock)
    ->Arg(static_cast<int>(Command::kRead))
    ->Arg(static_cast<int>(Command::kUpdate))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
