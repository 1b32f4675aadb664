// One Read and one Write of the main settings against the emulated
// controller on the system clock, each reported against the waits the
// setup protocol prescribes for the traffic it caused ("ratio" counter).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench_program.h"
#include "resources/control_ids.h"
#include "sim/controller_file.h"

namespace orv {
namespace {

// Prescribed waits per operation, in milliseconds.
constexpr double kReadCellWaitMs = 15;
constexpr double kWriteCellWaitMs = 40;
constexpr double kRestartWaitMs = 600;        // reset held 100, boot 500
constexpr double kAdapterDetectWaitMs = 300;  // two loop-back checks of 150

sim::ControllerModel BenchController() {
  std::string error;
  std::optional<sim::ControllerModel> model = sim::LoadControllerFile(
      std::string(ORVENTA_SOURCE_DIR) + "/src/sim/controllers/type20_16mhz.json", &error);
  return model ? *model : sim::DefaultControllerModel();
}

// The program on an emulated machine running on real time.
class Bench {
 public:
  Bench() : program_(BenchController(), sim::TimeBase::kSystem, "settings-bench") {}

  ui::HeadlessWindow& window() { return program_.window(); }
  sim::Controller& controller() { return program_.controller(); }
  ui::HeadlessDesktop& desktop() { return program_.desktop(); }

  // The waits the protocol prescribes for the traffic logged since the
  // last ClearLog (and the restarts since `resets_before`).
  double PrescribedMs(int resets_before) {
    double ms = 0;
    for (const sim::DecodedCommand& command : controller().log()) {
      if (command.kind == sim::DecodedCommand::Kind::kRead) ms += kReadCellWaitMs;
      if (command.kind == sim::DecodedCommand::Kind::kWrite) ms += kWriteCellWaitMs;
    }
    ms += (controller().resets() - resets_before) * (kRestartWaitMs + kAdapterDetectWaitMs);
    return ms;
  }

  // Runs a command; returns its wall time in ms.
  double Time(int command) {
    const auto t0 = std::chrono::steady_clock::now();
    window().Click(command);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
  }

 private:
  bench::BenchProgram program_;
};

// Sums over the iterations: the ratio is total time over total waits.
struct Totals {
  double elapsed_ms = 0;
  double prescribed_ms = 0;
  double worst_ratio = 0;

  void Add(benchmark::State& state, double elapsed, double prescribed, bool ok) {
    state.SetIterationTime(elapsed / 1000.0);
    elapsed_ms += elapsed;
    prescribed_ms += prescribed;
    worst_ratio = std::max(worst_ratio, elapsed / prescribed);
    if (!ok) state.SkipWithError("the command did not end with OK");
  }
  void Report(benchmark::State& state) const {
    state.counters["waits_ms"] = prescribed_ms / static_cast<double>(state.iterations());
    state.counters["ratio"] = elapsed_ms / prescribed_ms;
    state.counters["worst_ratio"] = worst_ratio;
  }
};

void BM_ReadMainSettings(benchmark::State& state) {
  Bench bench;
  bench.Time(res::kReadButton);  // the first Read restarts the controller
  Totals totals;
  for (auto _ : state) {
    bench.controller().ClearLog();
    const int resets = bench.controller().resets();
    const double ms = bench.Time(res::kReadButton);
    totals.Add(state, ms, bench.PrescribedMs(resets),
               bench.window().Text(res::kStatusField) == "OK");
  }
  totals.Report(state);
}
BENCHMARK(BM_ReadMainSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadMainSettingsWithRestart(benchmark::State& state) {
  Totals totals;
  for (auto _ : state) {
    Bench bench;
    const int resets = bench.controller().resets();
    const double ms = bench.Time(res::kReadButton);
    totals.Add(state, ms, bench.PrescribedMs(resets),
               bench.window().Text(res::kStatusField) == "OK");
  }
  totals.Report(state);
}
BENCHMARK(BM_ReadMainSettingsWithRestart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_WriteMainSettings(benchmark::State& state) {
  Bench bench;
  bench.Time(res::kReadButton);
  Totals totals;
  for (auto _ : state) {
    bench.controller().ClearLog();
    const int resets = bench.controller().resets();
    const double ms = bench.Time(res::kWriteButton);
    totals.Add(state, ms, bench.PrescribedMs(resets),
               bench.window().Text(res::kStatusField) == "OK");
  }
  totals.Report(state);
}
BENCHMARK(BM_WriteMainSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
