// Every backend on every emulated cable, on the virtual clock: a settings
// Read, a Write and an 8 KB update, each in a fresh program on a fresh
// controller. For each: the emulated time and its ratio to the same command
// on a mainboard port; the calls per byte (line changes and status reads on
// a tty, USB round trips on an FTDI cable); the longest and the mean gap
// between the bytes of one controller command (as the link bounds it: from
// the call that made one byte's last rising clock to the next's); and what
// the loop-back proof costs: the time with it over the time without
// (`proof` 1.000 where the cable needs none). `zeros/byte`: the bits after a
// byte's first that the PC sends as 0, per byte of the command itself: each
// takes a line change of its own where the port sets one line a call (the
// falling clock, then data out), where a tty's TIOCMSET sets both at once.
//
//   ./build-release/bench/link_integrity_bench
//   ./build-release/bench/link_integrity_bench --benchmark_filter='/1/'   # CH340 only
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench_commands.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"

namespace orv {
namespace {

using Kind = sim::SimulatedAdapter::Kind;
constexpr double kNsPerS = 1e9;
constexpr double kNsPerMs = 1e6;
constexpr int kUpdateBytes = 8192;

struct Cable {
  const char* name;
  sim::SimulatedAdapter adapter;
  link::LineMode mode;
  // In place of the adapter's port model (the cable as another system drives it).
  std::optional<sim::PortModel> port = std::nullopt;
};

sim::SimulatedAdapter Jittery() {
  sim::CableTiming timing;
  timing.report_period_ns = 1'000'000;
  timing.report_jitter_ns = 500'000;
  return {Kind::kUsbSerial, 1, timing};
}

const std::array kCables{
    Cable{"mainboard port, native", {}, link::LineMode::kAuto},
    Cable{"CH340 1 ms, lean", {Kind::kUsbSerial, 1}, link::LineMode::kAuto},
    Cable{"CP2102 1 ms, lean", {Kind::kCp2102, 1}, link::LineMode::kAuto},
    Cable{"CH340 1 ms, native forced", {Kind::kUsbSerial, 1}, link::LineMode::kNative},
    Cable{"FT232R 1 ms, bit-bang", {Kind::kFt232r, 1}, link::LineMode::kAuto},
    Cable{"CH340 1 ms, reports 1 ms +0.5 jitter, lean", Jittery(), link::LineMode::kAuto},
    Cable{"CH340 1 ms as Windows drives it (one line a call), lean",
          {Kind::kUsbSerial, 1},
          link::LineMode::kAuto,
          sim::WindowsUsbSerialPortModel(1)},
};

struct Outcome {
  double seconds = 0;
  double changes_per_byte = 0;  // line changes; FTDI: USB round trips
  double reads_per_byte = 0;    // status reads
  double longest_gap_ms = 0;
  double mean_gap_ms = 0;
  double zeros_per_byte = 0;  // 0 bits after each byte's first, as sent
  double bytes = 0;
  bool ok = false;
};

// The bits after the first of each byte that are 0, per byte.
double LaterZeroBitsPerByte(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return 0;
  int zeros = 0;
  for (const std::uint8_t byte : bytes) {
    for (int bit = 6; bit >= 0; --bit) zeros += ((byte >> bit) & 1) == 0 ? 1 : 0;
  }
  return static_cast<double>(zeros) / static_cast<double>(bytes.size());
}

Outcome OnVirtualClock(Command command, const Cable& cable, bool proven = true) {
  sim::SimulatedMachine machine(sim::DefaultControllerModel(), sim::TimeBase::kVirtual);
  machine.UseAdapter(cable.adapter);
  if (cable.port) machine.serial_adapter().SetPortModel(*cable.port);
  sim::VirtualClock& clock = *machine.virtual_clock();
  const sim::SerialAdapter& adapter = machine.serial_adapter();
  const std::uint64_t changes_before = adapter.escapes();
  const std::uint64_t reads_before = adapter.status_reads();
  const std::uint64_t trips_before =
      machine.ft232r() != nullptr ? machine.ft232r()->usb_round_trips() : 0;
  const std::uint64_t bytes_before = machine.controller().bytes_total();
  const CommandRun run = RunCommand(
      command, machine, [&clock] { return clock.NowNs(); }, {cable.mode}, kUpdateBytes, proven);
  const auto bytes = static_cast<double>(machine.controller().bytes_total() - bytes_before);
  Outcome outcome;
  outcome.seconds = run.seconds();
  if (machine.ft232r() != nullptr) {
    outcome.changes_per_byte =
        static_cast<double>(machine.ft232r()->usb_round_trips() - trips_before) / bytes;
  } else {
    outcome.changes_per_byte = static_cast<double>(adapter.escapes() - changes_before) / bytes;
    outcome.reads_per_byte = static_cast<double>(adapter.status_reads() - reads_before) / bytes;
  }
  outcome.longest_gap_ms = static_cast<double>(run.gaps.longest_ns) / kNsPerMs;
  if (run.gaps.count > 0) {
    outcome.mean_gap_ms =
        static_cast<double>(run.gaps.total_ns) / static_cast<double>(run.gaps.count) / kNsPerMs;
  }
  outcome.zeros_per_byte = LaterZeroBitsPerByte(machine.controller().bytes_received());
  outcome.bytes = bytes;
  outcome.ok = run.ok;
  return outcome;
}

void BM_Cable(benchmark::State& state) {
  const Cable& cable = kCables[static_cast<std::size_t>(state.range(0))];
  const auto command = static_cast<Command>(state.range(1));
  for (auto _ : state) {
    const Outcome native = OnVirtualClock(command, kCables[0]);
    const Outcome proven = OnVirtualClock(command, cable);
    const Outcome unproven = OnVirtualClock(command, cable, false);
    if (!native.ok || !proven.ok) state.SkipWithError("the command did not go through");
    state.SetIterationTime(proven.seconds);
    state.counters["s"] = proven.seconds;
    state.counters["ratio"] = proven.seconds / native.seconds;
    state.counters["changes/byte"] = proven.changes_per_byte;
    state.counters["reads/byte"] = proven.reads_per_byte;
    state.counters["gap_max_ms"] = proven.longest_gap_ms;
    state.counters["gap_mean_ms"] = proven.mean_gap_ms;
    state.counters["zeros/byte"] = proven.zeros_per_byte;
    state.counters["bytes"] = proven.bytes;
    // Without the proof a harsh cable may not get through at all.
    state.counters["proof"] = unproven.ok ? proven.seconds / unproven.seconds : 0;
  }
  state.SetLabel(std::string(cable.name) + ": " + CommandLabel(command));
}
BENCHMARK(BM_Cable)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<std::int64_t>(kCables.size()) - 1, 1),
                   kEveryCommand})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
