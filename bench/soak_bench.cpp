// The soak: 1000 cycles of a Read and a Write of the main settings, each
// Write changing the startup power, against the emulated controller on the
// virtual clock. Prints resident memory and open descriptors before the
// first cycle, after it (the warm-up: first port open, first file reads)
// and after the last, with the end over the warm-up as a ratio. Exits 1
// when a command did not end with "OK".
//
//   build-release/bench/soak_bench [CYCLES]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_program.h"
#include "resources/control_ids.h"
#include "sim/controller_file.h"

namespace orv {
namespace {

constexpr int kDefaultCycles = 1000;

struct Usage {
  long resident_kb = 0;
  int descriptors = 0;
};

Usage Measure() {
  Usage usage;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) usage.resident_kb = std::atol(line.c_str() + 6);
  }
  for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++usage.descriptors;
  }
  return usage;
}

void Print(const char* when, const Usage& usage) {
  std::printf("%-14s resident %7ld kB  descriptors %3d\n", when, usage.resident_kb,
              usage.descriptors);
}

// The program on an emulated machine on the virtual clock.
class Soak {
 public:
  Soak() : program_(sim::DefaultControllerModel(), sim::TimeBase::kVirtual, "soak-bench") {}

  // One Read and one Write; false when either did not end with "OK". The
  // test-side records (message transcript, wire log) are dropped each time,
  // so that only the program's own memory is measured.
  bool Cycle(int cycle) {
    bool ok = Run(res::kReadButton);
    program_.window().Type(res::kStartupPowerEdit, std::to_string(20 + cycle % 2));
    ok = Run(res::kWriteButton) && ok;
    return ok;
  }

 private:
  bool Run(int button) {
    ui::HeadlessWindow& window = program_.window();
    const bool ok = window.Click(button) && window.Text(res::kStatusField) == "OK" &&
                    program_.desktop().MessageBoxes().empty();
    program_.desktop().ClearTranscript();
    program_.controller().ClearLog();
    return ok;
  }

  bench::BenchProgram program_;
};

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::atoi(argv[1]) : orv::kDefaultCycles;
  int failures = 0;
  orv::Usage start;
  orv::Usage warm;
  {
    orv::Soak soak;
    start = orv::Measure();
    orv::Print("start", start);
    for (int cycle = 0; cycle < cycles; ++cycle) {
      if (!soak.Cycle(cycle)) ++failures;
      if (cycle == 0) {
        warm = orv::Measure();
        orv::Print("after cycle 1", warm);
      }
    }
    const orv::Usage end = orv::Measure();
    orv::Print("end", end);
    std::printf("%d cycles, %d failed; resident end/after cycle 1 %.3f, descriptors %+d\n", cycles,
                failures, static_cast<double>(end.resident_kb) / warm.resident_kb,
                end.descriptors - warm.descriptors);
  }
  return failures == 0 ? 0 : 1;
}
