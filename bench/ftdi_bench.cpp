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

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/application.h"
#include "bench_files.h"
#include "firmware/update_packer.h"
#include "resources/control_ids.h"
#include "resources/main_window.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"
#include "ui/headless.h"

namespace orv {
namespace {

enum class Command { kRead, kWrite, kUpdate8K };
constexpr int kUpdateBytes = 8192;

struct Outcome {
  double seconds = 0;
  std::uint64_t bytes = 0;
  std::uint64_t round_trips = 0;
  std::uint64_t steps = 0;
  bool ok = false;
};

// One command in a fresh program on a fresh emulated controller.
Outcome Run(Command command, bool ft232r, std::uint64_t packet_ns = 0) {
  BenchDir dir;
  dir.Write("dediriv.cfg", "COM1");
  sim::SimulatedMachine machine(sim::DefaultControllerModel(), sim::TimeBase::kVirtual);
  if (ft232r) machine.AttachFt232r({1'000'000, packet_ns, packet_ns});
  ui::HeadlessDesktop desktop;
  app::AppOptions options;
  options.start_directory = dir.path();
  app::Application app(machine.platform(), desktop, options);
  ui::HeadlessWindow& main =
      desktop.Open(resources::MainWindowTemplate(), app.main_window_procedure());
  sim::VirtualClock& clock = *machine.virtual_clock();
  std::uint64_t start = clock.NowNs();
  if (command == Command::kWrite) {
    main.Click(res::kReadButton);
    machine.controller().ClearLog();
    start = clock.NowNs();
    main.Click(res::kWriteButton);
  } else if (command == Command::kRead) {
    main.Click(res::kReadButton);
  } else {
    desktop.QueueChosenFile(dir.Write(firmware::UpdateFileName('V', 0x2005, 0x2105),
                                      firmware::PackScrambled(PatternImage(kUpdateBytes), 0x21)));
    app.firmware_update().Run(main);
  }
  Outcome outcome;
  outcome.seconds = static_cast<double>(clock.NowNs() - start) / 1e9;
  outcome.bytes = machine.controller().bytes_total();
  if (ft232r) {
    outcome.round_trips = machine.ft232r()->usb_round_trips();
    outcome.steps = machine.ft232r()->steps();
  }
  if (command == Command::kUpdate8K) {
    outcome.ok = machine.controller().boot_loader().flash()[kUpdateBytes - 1] ==
                 PatternImage(kUpdateBytes).bytes.at(kUpdateBytes - 1);
  } else {
    outcome.ok = !machine.controller().log().empty();
  }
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
  const char* labels[] = {"settings Read (with restart)", "settings Write", "8 KB update"};
  state.SetLabel(std::string(labels[state.range(0)]) +
                 (state.range(1) != 0 ? ", bus-limited" : ""));
}
BENCHMARK(BM_Ft232rAgainstNative)
    ->ArgsProduct({{static_cast<int>(Command::kRead), static_cast<int>(Command::kWrite),
                    static_cast<int>(Command::kUpdate8K)},
                   {0, 50}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
