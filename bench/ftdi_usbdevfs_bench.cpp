// Commands on an FT232R cable through libftdi1 and libusb themselves, on an
// FT232R emulated at the usbdevfs level in a umockdev testbed (1 ms per USB
// round trip), against the same commands on a native serial port, on the
// virtual clock: the emulated time of each and its ratio to native (goal
// for Read and the 8 KB update: <= 1.05), the URBs per byte, the event-loop
// calls per transfer and how many of them had a zero time-out (a spin). The
// second argument gives the bus a time per packet (µs, 0: the bus keeps
// up). Runs only under umockdev's preload:
//
//   umockdev-wrapper ./build-release/bench/ftdi_usbdevfs_bench
//   umockdev-wrapper ./build-release/bench/ftdi_usbdevfs_bench --benchmark_filter=/0/0
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/application.h"
#include "bench_files.h"
#include "firmware/update_packer.h"
#include "resources/control_ids.h"
#include "resources/main_window.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"
#include "ui/headless.h"
#include "umockdev/event_loop_calls.h"
#include "umockdev/usb_ft232r_cable.h"

namespace orv {
namespace {

enum class Command { kRead, kWrite, kUpdate8K };
constexpr int kUpdateBytes = 8192;
constexpr std::uint64_t kRoundTripNs = 1'000'000;

struct Outcome {
  double seconds = 0;
  std::uint64_t bytes = 0;
  std::uint64_t transfers = 0;
  std::uint64_t step_urbs = 0;
  std::uint64_t in_urbs = 0;
  testing::EventLoopCalls event_loop;
  bool ok = false;
  std::string error;
};

// One command in a fresh program on a fresh emulated controller; on the
// native serial adapter, or on the cable through libftdi and libusb.
Outcome Run(Command command, bool usb, std::uint64_t packet_ns = 0) {
  Outcome outcome;
  BenchDir dir;
  dir.Write("dediriv.cfg", "COM1");
  sim::SimulatedMachine machine(sim::DefaultControllerModel(), sim::TimeBase::kVirtual);
  std::unique_ptr<testing::UsbFt232rCable> cable;
  if (usb) {
    cable = std::make_unique<testing::UsbFt232rCable>(
        machine, sim::Ft232rCosts{kRoundTripNs, packet_ns, packet_ns});
    if (!cable->ok()) {
      outcome.error = cable->error();
      return outcome;
    }
  }
  ui::HeadlessDesktop desktop;
  app::AppOptions options;
  options.start_directory = dir.path();
  app::Application app(machine.platform(), desktop, options);
  ui::HeadlessWindow& main =
      desktop.Open(resources::MainWindowTemplate(), app.main_window_procedure());
  sim::VirtualClock& clock = *machine.virtual_clock();
  std::uint64_t start = clock.NowNs();
  std::size_t transfers_before = 0;
  testing::ResetEventLoopCalls();
  if (command == Command::kWrite) {
    main.Click(res::kReadButton);
    machine.controller().ClearLog();
    start = clock.NowNs();
    if (cable) transfers_before = cable->transfers().size();
    testing::ResetEventLoopCalls();
    main.Click(res::kWriteButton);
  } else if (command == Command::kRead) {
    main.Click(res::kReadButton);
  } else {
    desktop.QueueChosenFile(dir.Write(firmware::UpdateFileName('V', 0x2005, 0x2105),
                                      firmware::PackScrambled(PatternImage(kUpdateBytes), 0x21)));
    app.firmware_update().Run(main);
  }
  outcome.seconds = static_cast<double>(clock.NowNs() - start) / 1e9;
  outcome.event_loop = testing::CountedEventLoopCalls();
  app.link().ClosePort();
  outcome.bytes = machine.controller().bytes_total();
  if (cable) {
    outcome.transfers = cable->transfers().size() - transfers_before;
    outcome.step_urbs = cable->chip().step_urbs();
    outcome.in_urbs = cable->chip().in_urbs();
  }
  if (command == Command::kUpdate8K) {
    outcome.ok = machine.controller().boot_loader().flash()[kUpdateBytes - 1] ==
                 PatternImage(kUpdateBytes).bytes.at(kUpdateBytes - 1);
  } else {
    outcome.ok = !machine.controller().log().empty() && desktop.MessageBoxes().empty();
  }
  return outcome;
}

double PerByte(std::uint64_t count, const Outcome& outcome) {
  return static_cast<double>(count) / static_cast<double>(outcome.bytes);
}

void BM_Ft232rThroughLibusbAgainstNative(benchmark::State& state) {
  const auto command = static_cast<Command>(state.range(0));
  for (auto _ : state) {
    const Outcome native = Run(command, false);
    const Outcome usb = Run(command, true, static_cast<std::uint64_t>(state.range(1)) * 1000);
    if (!usb.error.empty()) state.SkipWithError(usb.error.c_str());
    if (!native.ok || !usb.ok) state.SkipWithError("the command did not go through");
    state.SetIterationTime(usb.seconds);
    state.counters["native_s"] = native.seconds;
    state.counters["libusb_s"] = usb.seconds;
    state.counters["ratio"] = usb.seconds / native.seconds;
    state.counters["out_urbs/byte"] = PerByte(usb.step_urbs, usb);
    state.counters["in_urbs/byte"] = PerByte(usb.in_urbs, usb);
    state.counters["loop_calls/transfer"] =
        static_cast<double>(usb.event_loop.calls) / static_cast<double>(usb.transfers);
    state.counters["spins"] = static_cast<double>(usb.event_loop.zero_timeouts);
  }
  const char* labels[] = {"settings Read (with restart)", "settings Write", "8 KB update"};
  state.SetLabel(std::string(labels[state.range(0)]) +
                 (state.range(1) != 0 ? ", bus-limited" : ""));
}
BENCHMARK(BM_Ft232rThroughLibusbAgainstNative)
    ->ArgsProduct({{static_cast<int>(Command::kRead), static_cast<int>(Command::kWrite),
                    static_cast<int>(Command::kUpdate8K)},
                   {0, 50}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
