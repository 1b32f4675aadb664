// The integrity sweep: commands on USB-serial cables as harsh as real ones
// (status reports at a period, with jitter, some late; slow calls), drawn at
// random from a fixed seed, each compared with the same command on a
// mainboard port. A run may fail, loudly; it must never end well with
// something the controller did not send or take: exit 0 means the output
// and the controller's EEPROM are those of the fault-free run, and a failed
// write leaves each cell as it was or as the write meant it.
//
// ORVENTA_INTEGRITY_RUNS sets the number of runs (default kRunsInCi) and
// ORVENTA_INTEGRITY_SEED the seed they are drawn from; scripts/integrity-sweep
// runs many more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_rig.h"
#include "cli/exit_codes.h"
#include "sim/controller_file.h"

namespace orv {
namespace {

using testing::CliResult;
using testing::CliRig;
using Cells = std::array<std::uint8_t, sim::kCellCount>;

constexpr int kRunsInCi = 300;
constexpr std::uint64_t kSeed = 20261226;
constexpr std::uint64_t kMs = 1'000'000;

struct Command {
  const char* name;
  std::vector<std::string> args;
};

const std::vector<Command> kCommands = {
    {"read", {"read", "--json"}},
    {"write",
     {"write", "--set", "startup_power=31", "--set", "timing=30", "--set",
      "signal_tolerance=high"}},
    {"model memory write", {"write", "--memory", "1", "--set", "startup_power=25"}},
};

// What a command gives on a mainboard port.
struct Reference {
  CliResult result;
  Cells cells_before{};
  Cells cells_after{};
};

sim::ControllerModel Controller() {
  sim::ControllerModel model = sim::DefaultControllerModel();
  model.cells[41] = 10;  // model memory 1 holds settings
  return model;
}

Reference ReferenceOf(const Command& command) {
  CliRig rig(Controller());
  Reference reference;
  reference.cells_before = rig.controller().model().cells;
  reference.result = rig.Run(command.args);
  reference.cells_after = rig.controller().model().cells;
  return reference;
}

// One harsh cable, and how to give it on the command line.
struct HarshCable {
  sim::SimulatedAdapter adapter;
  std::vector<std::string> options;  // --line-backend, if forced
  std::uint64_t decoder_timeout_ns = 100 * kMs;
  std::string text;
};

double Pick(std::mt19937_64& random, std::initializer_list<double> choices) {
  std::vector<double> all(choices);
  return all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(random)];
}

std::string Ms(std::uint64_t ns) {
  std::ostringstream text;
  text << static_cast<double>(ns) / kMs;
  return text.str();
}

HarshCable DrawCable(std::mt19937_64& random) {
  using Kind = sim::SimulatedAdapter::Kind;
  HarshCable cable;
  // A CP2102's status read is a transfer of its own: no reports to stray.
  const bool cp2102 = Pick(random, {0, 0, 0, 1}) == 1;
  sim::CableTiming& t = cable.adapter.timing;
  cable.adapter.kind = cp2102 ? Kind::kCp2102 : Kind::kUsbSerial;
  cable.adapter.call_ms = static_cast<std::uint32_t>(Pick(random, {1, 1, 1, 1, 1, 2}));
  if (!cp2102) {
    t.report_period_ns = static_cast<std::uint64_t>(Pick(random, {0, 0.5, 1, 1, 2}) * kMs);
  }
  if (t.report_period_ns > 0) {
    t.report_jitter_ns = static_cast<std::uint64_t>(Pick(random, {0, 0.5, 1}) * kMs);
    t.late_report_share = Pick(random, {0, 0.001, 0.01});
    t.late_report_ns = static_cast<std::uint64_t>(Pick(random, {5, 20}) * kMs);
  }
  t.slow_call_share = Pick(random, {0, 0, 0.005, 0.02});
  t.slow_call_ns = static_cast<std::uint64_t>(Pick(random, {16, 30, 50}) * kMs);
  t.seed = random();
  cable.decoder_timeout_ns = static_cast<std::uint64_t>(Pick(random, {100, 100, 150}) * kMs);
  if (Pick(random, {0, 0, 0, 0, 1}) == 1) cable.options = {"--line-backend", "native"};

  std::ostringstream text;
  text << (cp2102 ? "cp2102:" : "usb-serial:") << cable.adapter.call_ms;
  if (t.report_period_ns > 0) {
    text << ",report=" << Ms(t.report_period_ns) << ",jitter=" << Ms(t.report_jitter_ns)
         << ",late=" << t.late_report_share * 100 << "/" << Ms(t.late_report_ns);
  }
  text << ",slow=" << t.slow_call_share * 100 << "/" << Ms(t.slow_call_ns) << ",seed=" << t.seed
       << " --simulate-decoder-timeout-ms " << cable.decoder_timeout_ns / kMs;
  for (const std::string& option : cable.options) text << " " << option;
  cable.text = text.str();
  return cable;
}

std::uint64_t FromEnvironment(const char* name, std::uint64_t otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::strtoull(value, nullptr, 10) : otherwise;
}

TEST(IntegritySweep, NoRunEndsWellWithWhatTheControllerDidNotSendOrTake) {
  std::vector<Reference> references;
  for (const Command& command : kCommands) {
    references.push_back(ReferenceOf(command));
    ASSERT_EQ(references.back().result.exit_code, cli::kExitOk) << references.back().result.err;
  }
  std::mt19937_64 random(FromEnvironment("ORVENTA_INTEGRITY_SEED", kSeed));
  int silent = 0;
  int loud = 0;
  const auto runs = static_cast<int>(FromEnvironment("ORVENTA_INTEGRITY_RUNS", kRunsInCi));
  for (int run = 0; run < runs; ++run) {
    const HarshCable cable = DrawCable(random);
    const std::size_t which = static_cast<std::size_t>(run) % kCommands.size();
    const Command& command = kCommands[which];
    const Reference& reference = references[which];
    SCOPED_TRACE(std::string(command.name) + " on --simulate-adapter " + cable.text);

    sim::ControllerModel model = Controller();
    model.command_timeout_ns = cable.decoder_timeout_ns;
    CliRig rig(model, "COM1", "COM1", cable.adapter);
    std::vector<std::string> args = cable.options;
    args.insert(args.end(), command.args.begin(), command.args.end());
    const CliResult result = rig.Run(args);
    const Cells& cells = rig.controller().model().cells;

    if (result.exit_code == cli::kExitOk) {
      const bool same = result.out == reference.result.out && cells == reference.cells_after;
      EXPECT_EQ(result.out, reference.result.out);
      EXPECT_EQ(cells, reference.cells_after);
      if (!same) ++silent;
      continue;
    }
    ++loud;
    EXPECT_EQ(result.exit_code, cli::kExitFailed) << result.err;
    EXPECT_NE(result.err.find("no connection!"), std::string::npos) << result.err;
    for (std::size_t cell = 0; cell < cells.size(); ++cell) {
      const bool kept = cells[cell] == reference.cells_before[cell];
      const bool meant = cells[cell] == reference.cells_after[cell];
      EXPECT_TRUE(kept || meant) << "cell " << cell << " holds " << int{cells[cell]};
      if (!kept && !meant) ++silent;
    }
  }
  EXPECT_EQ(silent, 0);
  RecordProperty("runs", runs);
  RecordProperty("loud failures", loud);
  std::cout << runs << " runs: " << loud << " failed loudly, " << silent << " silently wrong\n";
}

}  // namespace
}  // namespace orv
