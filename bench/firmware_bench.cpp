// The firmware update against the emulator on the system clock, measured
// against the waits its steps prescribe; and the integrity check with the
// descrambling of a 32 KB update file.
//
//   ./build-release/bench/firmware_bench                       (both, ~2.5 min)
//   ./build-release/bench/firmware_bench --benchmark_filter='/512|Descramble'
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/application.h"
#include "bench_files.h"
#include "firmware/update_packer.h"
#include "resources/main_window.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"
#include "ui/headless.h"

namespace orv {
namespace {

// The waits of an update of `bytes` bytes in whole pages from 0, on a port
// not yet open: the first connection detects the adapter and restarts.
double PrescribedMs(int bytes) {
  const int pages = (bytes + 63) / 64;
  const double connect_first = 150 + 150 + 100 + 500;  // loop-back checks, restart
  const double restart = 100 + 1000;
  const double connect_second = 0;   // the boot loader answers at once
  const double read_cells = 3 * 15;  // 12, 32, 33
  const double load_byte = 5 * 3;
  const double select_page = 3 * 5;
  const double write_page = 5 + 5 + 5 + 5 + 20;
  const double ok_shown = 1000;
  const double lock_byte = 15 + (5 + 5 + 5 + 5 + 20);
  return connect_first + restart + connect_second + read_cells + bytes * load_byte +
         pages * (select_page + write_page) + ok_shown + lock_byte;
}

void BM_WholeUpdate(benchmark::State& state) {
  const int bytes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    BenchDir dir;
    dir.Write("dediriv.cfg", "COM1");
    const std::string path = dir.Write(firmware::UpdateFileName('V', 0x2005, 0x2105),
                                       firmware::PackScrambled(PatternImage(bytes), 0x21));
    sim::SimulatedMachine machine(sim::DefaultControllerModel(), sim::TimeBase::kSystem);
    ui::HeadlessDesktop desktop;
    app::AppOptions options;
    options.start_directory = dir.path();
    app::Application app(machine.platform(), desktop, options);
    ui::HeadlessWindow& main =
        desktop.Open(resources::MainWindowTemplate(), app.main_window_procedure());
    desktop.QueueChosenFile(path);

    const auto start = std::chrono::steady_clock::now();
    app.firmware_update().Run(main);
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);

    const bool ok =
        desktop.MessageBoxes().size() == 1 &&
        machine.controller().boot_loader().flash()[static_cast<std::size_t>(bytes - 1)] ==
            PatternImage(bytes).bytes.at(static_cast<std::uint16_t>(bytes - 1));
    if (!ok) state.SkipWithError("the update did not go through");
    state.counters["prescribed_s"] = PrescribedMs(bytes) / 1000.0;
    state.counters["ratio"] = seconds * 1000.0 / PrescribedMs(bytes);
  }
}
BENCHMARK(BM_WholeUpdate)
    ->Arg(8192)
    ->Arg(512)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void BM_CheckAndDescramble32K(benchmark::State& state) {
  BenchDir dir;
  // 160 header bytes, 8 per record, 8 for the end record: 32 KiB in all.
  const int records = (32 * 1024 - 160 - 8) / 8;
  const std::string path =
      dir.Write("V2105.upd", firmware::PackScrambled(PatternImage(records), 0x21));
  ui::HeadlessDesktop desktop;
  const std::string start_directory = dir.path();
  shell::SetupFile setup_file(start_directory, desktop);
  firmware::UpdateState update_state;
  firmware::UpdateFile file(update_state, desktop, setup_file, start_directory);
  for (auto _ : state) {
    update_state.update_path = path;
    if (file.CheckUpdateFile(0x21) != 0) state.SkipWithError("check failed");
    firmware::UpdateFiles files;
    files.kind = firmware::UpdateFileKind::kScrambled;
    files.update = firmware::OpenFile(path, "rb");
    files.temp.Open(file.TempFilePath());
    std::fseek(files.update.get(), 160, SEEK_SET);
    int valid = 0;
    while (file.ReadUpdateLine(files) == 0) {
      valid += file.ParseUpdateLine().kind == firmware::ParsedRecord::Kind::kValid ? 1 : 0;
    }
    if (valid != records) state.SkipWithError("records lost");
    benchmark::DoNotOptimize(valid);
  }
  state.counters["records"] = records;
}
BENCHMARK(BM_CheckAndDescramble32K)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
