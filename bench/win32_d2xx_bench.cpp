// The FTDI bit-bang path on Windows, through FTDI's D2XX calls into the
// test ftd2xx.dll over the emulated FT232R (1 ms per USB round trip), on
// the virtual clock, against the same command on a native serial port and
// on the same cable reached without the library (as libftdi reaches it on
// Linux): emulated seconds and ratios. Goal: Read and 8 KB update <= 1.25 x
// native. Built by the windows preset; run under wine:
//
//   scripts/wine-run wine64 build-windows/bench/win32_d2xx_bench.exe
#include <cstdio>
#include <string>

#include "bench_commands.h"
#include "platform/win32_d2xx_chips.h"
#include "sim/controller_file.h"
#include "test_ftd2xx/win32_test_ftd2xx_library.h"

namespace orv {
namespace {

constexpr double kGoal = 1.25;
constexpr int kUpdateBytes = 8192;

enum class Path { kNative, kFt232rDirect, kFt232rThroughLibrary };

struct Figure {
  double seconds = 0;
  bool ok = false;
};

Figure Run(Command command, Path path, const testing::TestFtd2xxLibrary& library) {
  sim::SimulatedMachine machine(sim::DefaultControllerModel(), sim::TimeBase::kVirtual);
  sim::VirtualClock& clock = *machine.virtual_clock();
  if (path != Path::kNative) machine.AttachFt232r();
  platform::D2xxChips chips(testing::TestFtd2xxLibrary::Path(), &clock);
  platform::FtdiPorts ports(chips, {{"COM1", {}}});
  if (path == Path::kFt232rThroughLibrary) {
    library.Configure({.devices = {{testing::kTestFt232rId, testing::kTestTypeFt232r, "ORV00001", 1,
                                    machine.ft232r()}}});
    machine.platform().ftdi_ports = &ports;
  }
  const CommandRun run = RunCommand(
      command, machine, [&] { return clock.NowNs(); }, {}, kUpdateBytes);
  const bool used_chip = path == Path::kNative || machine.ft232r()->steps() > 0;
  return {run.seconds(), run.ok && used_chip};
}

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  const testing::TestFtd2xxLibrary library;
  if (!library.loaded()) {
    std::fprintf(stderr, "win32_d2xx_bench: the test ftd2xx.dll does not load\n");
    return 1;
  }
  bool met = true;
  std::printf("| command | native | FT232R direct | through ftd2xx.dll | ratio to native |\n");
  std::printf("|---|---|---|---|---|\n");
  for (Command command : {Command::kRead, Command::kWrite, Command::kUpdate}) {
    const Figure native = Run(command, Path::kNative, library);
    const Figure direct = Run(command, Path::kFt232rDirect, library);
    const Figure d2xx = Run(command, Path::kFt232rThroughLibrary, library);
    if (!native.ok || !direct.ok || !d2xx.ok) {
      std::fprintf(stderr, "win32_d2xx_bench: %s did not go through\n", CommandLabel(command));
      return 1;
    }
    const double ratio = d2xx.seconds / native.seconds;
    if (command != Command::kWrite && ratio > kGoal) met = false;
    std::printf("| %s%s | %.3f s | %.3f s | %.3f s | %.3f |\n", CommandLabel(command),
                command == Command::kUpdate ? " (8 KB)" : "", native.seconds, direct.seconds,
                d2xx.seconds, ratio);
  }
  std::printf("goal (Read, 8 KB update <= %.2f x native): %s\n", kGoal, met ? "met" : "missed");
  return met ? 0 : 1;
}
