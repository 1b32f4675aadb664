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

#include "bench_commands.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"
#include "umockdev/event_loop_calls.h"
#include "umockdev/usb_ft232r_cable.h"

namespace orv {
namespace {

constexpr std::uint64_t kRoundTripNs = 1'000'000;

struct Outcome {
  double seconds = 0;
  std::uint64_t bytes = 0;
  std::uint64_t transfers = 0;
  std::uint64_t step_urbs = 0;
  std::uint64_t in_urbs = 0;
  testing::EventLoopCalls event_loop;  // over the whole run (a Write's Read too)
  bool ok = false;
  std::string error;
};

// One command in a fresh program on a fresh emulated controller; on the
// native serial adapter, or on the cable through libftdi and libusb.
Outcome Run(Command command, bool usb, std::uint64_t packet_ns = 0) {
  Outcome outcome;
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
  sim::VirtualClock& clock = *machine.virtual_clock();
  testing::ResetEventLoopCalls();
  const CommandRun run = RunCommand(command, machine, [&clock] { return clock.NowNs(); });
  outcome.seconds = run.seconds();
  outcome.ok = run.ok;
  outcome.event_loop = testing::CountedEventLoopCalls();
  outcome.bytes = run.bytes;
  if (cable) {
    outcome.transfers = cable->transfers().size();
    outcome.step_urbs = cable->chip().step_urbs();
    outcome.in_urbs = cable->chip().in_urbs();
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
  state.SetLabel(std::string(CommandLabel(command)) + (state.range(1) != 0 ? ", bus-limited" : ""));
}
BENCHMARK(BM_Ft232rThroughLibusbAgainstNative)
    ->ArgsProduct({kEveryCommand, {0, 50}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
