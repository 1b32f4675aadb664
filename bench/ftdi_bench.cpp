// Commands on an FT232R cable in bit-bang mode against the same commands on
// a native serial port, on the virtual clock: the emulated time of each and
// its ratio to native (goals: Read and Write <= 1.25, 8 KB update <= 1.3
// at 1 ms per USB round trip), and the USB round trips and steps per byte.
// The second argument gives the bus a time per packet (µs, 0: the bus
// keeps up), to show what a busy full-speed bus would add.
//
//   ./build-release/bench/ftdi_bench
//   ./build-release/bench/ftdi_bench --benchmark_filter=Read   (seconds)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_commands.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"

namespace orv {
namespace {

struct Outcome {
  double seconds = 0;
  std::uint64_t bytes = 0;
  std::uint64_t round_trips = 0;
  std::uint64_t steps = 0;
  bool ok = false;
};

// One command in a fresh program on a fresh emulated controller.
Outcome Run(Command command, bool ft232r, std::uint64_t packet_ns = 0) {
  sim::SimulatedMachine machine(sim::DefaultControllerModel(), sim::TimeBase::kVirtual);
  if (ft232r) machine.AttachFt232r({1'000'000, packet_ns, packet_ns});
  sim::VirtualClock& clock = *machine.virtual_clock();
  const CommandRun run = RunCommand(command, machine, [&clock] { return clock.NowNs(); });
  Outcome outcome;
  outcome.seconds = run.seconds();
  outcome.ok = run.ok;
  outcome.bytes = run.bytes;
  outcome.round_trips = run.ft232r_round_trips;
  outcome.steps = run.ft232r_steps;
  return outcome;
}

void BM_Ft232rAgainstNative(benchmark::State& state) {
  const auto command = static_cast<Command>(state.range(0));
  for (auto _ : state) {
    const Outcome native = Run(command, false);
    const Outcome ftdi = Run(command, true, static_cast<std::uint64_t>(state.range(1)) * 1000);
    if (!native.ok || !ftdi.ok) state.SkipWithError("the command did not go through");
    state.SetIterationTime(ftdi.seconds);
    state.counters["native_s"] = native.seconds;
    state.counters["ft232r_s"] = ftdi.seconds;
    state.counters["ratio"] = ftdi.seconds / native.seconds;
    state.counters["round_trips/byte"] =
        static_cast<double>(ftdi.round_trips) / static_cast<double>(ftdi.bytes);
    state.counters["steps/byte"] =
        static_cast<double>(ftdi.steps) / static_cast<double>(ftdi.bytes);
  }
  state.SetLabel(std::string(command == Command::kUpdate ? "8 KB update" : CommandLabel(command)) +
                 (state.range(1) != 0 ? ", bus-limited" : ""));
}
BENCHMARK(BM_Ft232rAgainstNative)
    ->ArgsProduct({kEveryCommand, {0, 50}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
