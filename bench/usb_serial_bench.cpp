// On the system clock, a mainboard port: the CPU time over the wall time of
// a settings Read and an update (goal <= 2 %), and the wall time over the
// emulated time of the same command on the virtual clock (goal <= 1.02).
// (The cables on the virtual clock: link_integrity_bench.)
//
//   ./build-release/bench/usb_serial_bench
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>

#include "bench_commands.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"

namespace orv {
namespace {

// The update on the system clock takes its real waits; a smaller one keeps
// the run short and shows the same proportion.
constexpr int kSystemClockUpdateBytes = 1024;
constexpr double kNsPerS = 1e9;

struct Outcome {
  double seconds = 0;
  bool ok = false;
};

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
      const CommandRun run =
          RunCommand(command, machine, [&clock] { return clock.NowNs(); }, {}, bytes);
      return Outcome{run.seconds(), run.ok};
    }();
    sim::SimulatedMachine machine(sim::DefaultControllerModel(), sim::TimeBase::kSystem);
    const std::uint64_t cpu_before = ClockNs(CLOCK_PROCESS_CPUTIME_ID);
    const CommandRun run = RunCommand(
        command, machine, [] { return ClockNs(CLOCK_MONOTONIC); }, {}, bytes);
    const std::uint64_t cpu = ClockNs(CLOCK_PROCESS_CPUTIME_ID) - cpu_before;
    if (!run.ok || !emulated.ok) state.SkipWithError("the command did not go through");
    const double wall = run.seconds();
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
