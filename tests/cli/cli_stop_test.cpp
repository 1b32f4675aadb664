// SIGINT and SIGTERM during a run: the first lets the step finish its cell or
// page and stops there, a second stops at once; either way the lines are left
// idle, temp.tmp is gone and the last line says what was and was not done.
// The signals come at chosen points of the emulated controller's traffic.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "cli/cli_rig.h"
#include "cli/exit_codes.h"
#include "cli/stop_signals.h"
#include "firmware/update_packer.h"

namespace orv {
namespace {

using testing::CliResult;
using testing::CliRig;
using testing::CliRun;
using Kind = sim::BootCommand::Kind;

// One signal once `first` holds, a second once `second` holds too.
class ScriptedSignals final : public cli::StopSignals {
 public:
  ScriptedSignals(int signal, std::function<bool()> first, std::function<bool()> second = nullptr)
      : signal_(signal), first_(std::move(first)), second_(std::move(second)) {}
  cli::SignalsSeen Seen() const override {
    if (!first_()) return {};
    return {second_ && second_() ? 2 : 1, signal_};
  }

 private:
  int signal_;
  std::function<bool()> first_;
  std::function<bool()> second_;
};

std::size_t Writes(const sim::Controller& controller) {
  std::size_t writes = 0;
  for (const sim::DecodedCommand& command : controller.log()) {
    writes += command.kind == sim::DecodedCommand::Kind::kWrite ? 1 : 0;
  }
  return writes;
}

std::size_t CountOf(const std::vector<sim::BootCommand>& log, Kind kind, int page) {
  std::size_t count = 0;
  for (const sim::BootCommand& command : log) {
    count += command.kind == kind && command.page == page ? 1 : 0;
  }
  return count;
}

bool LinesIdle(CliRig& rig) {
  return rig.adapter().dtr() == 0 && rig.adapter().rts() == 0;
}

TEST(StopSignals, FirstSignalInAWriteFinishesTheCellAndWritesNoOther) {
  CliRig rig;
  // It comes while the third cell's value is on its way.
  const ScriptedSignals sigint(SIGINT, [&] { return Writes(rig.controller()) >= 3; });
  const CliResult result =
      rig.Run(CliRun{{"write", "--set", "control_speed=20"}, "", false, &sigint});
  EXPECT_EQ(result.exit_code, 130);
  EXPECT_EQ(Writes(rig.controller()), 3u);
  const sim::DecodedCommand& last = rig.controller().log().back();
  EXPECT_EQ(last.kind, sim::DecodedCommand::Kind::kWrite);
  EXPECT_EQ(rig.controller().model().cells[static_cast<std::size_t>(last.cell)], last.value);
  EXPECT_NE(rig.controller().model().cells[14], 20);  // control speed: not reached
  EXPECT_NE(result.err.find("stopped by SIGINT. Done: Read; editing the form; cells 18, 11, 10 "
                            "written. Not done: cells 17, 14, 16, 22, 21, 20, 19, 26, 23, 24, "
                            "25, 34 not written."),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(result.out.empty()) << result.out;
  EXPECT_TRUE(LinesIdle(rig));
}

TEST(StopSignals, SignalBeforeAStepLeavesItUnrun) {
  CliRig rig;
  // During the Read that comes before the Write: the Write never starts.
  const ScriptedSignals sigterm(SIGTERM, [&] { return !rig.controller().log().empty(); });
  const CliResult result =
      rig.Run(CliRun{{"write", "--set", "control_speed=20"}, "", false, &sigterm});
  EXPECT_EQ(result.exit_code, 143);
  EXPECT_EQ(Writes(rig.controller()), 0u);
  EXPECT_NE(result.err.find("stopped by SIGTERM. Done: Read. Not done: editing the form."),
            std::string::npos)
      << result.err;
}

// An update file of three pages for the default controller.
std::string ThreePageUpdate(CliRig& rig) {
  firmware::FirmwareImage image;
  for (std::uint32_t address = 0; address < 3 * 64; ++address) {
    image.bytes[address] = static_cast<std::uint8_t>(address * 7 + 1);
  }
  return rig.WriteFile("V2105_2105.upd", firmware::PackScrambled(image, 0x21));
}

TEST(StopSignals, FirstSignalInAnUpdateFinishesThePageAndRemovesTheTemporaryFile) {
  CliRig rig;
  const std::string file = ThreePageUpdate(rig);
  const auto& boot_log = rig.controller().boot_loader().log();
  const ScriptedSignals sigterm(SIGTERM, [&] { return CountOf(boot_log, Kind::kLoadByte, 1) > 0; });
  const CliResult result = rig.Run(CliRun{{"update", file, "--yes"}, "", false, &sigterm});
  EXPECT_EQ(result.exit_code, 143);
  EXPECT_EQ(CountOf(boot_log, Kind::kWritePage, 0), 1u);
  EXPECT_EQ(CountOf(boot_log, Kind::kLoadByte, 1), 64u);
  EXPECT_EQ(CountOf(boot_log, Kind::kWritePage, 1), 1u);
  EXPECT_EQ(CountOf(boot_log, Kind::kSelectPage, 2), 0u);
  EXPECT_FALSE(std::filesystem::exists(rig.dir().File("temp.tmp")));
  EXPECT_NE(result.err.find("stopped by SIGTERM. Done: update: 2 pages written. Not done: update: "
                            "the rest of the firmware; the controller needs the update again."),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(LinesIdle(rig));
}

TEST(StopSignals, SecondSignalStopsAtOnceAndStillCleansUp) {
  CliRig rig;
  const std::string file = ThreePageUpdate(rig);
  const auto& boot_log = rig.controller().boot_loader().log();
  std::uint64_t bytes_at_second = 0;
  const ScriptedSignals sigint(
      SIGINT, [&] { return CountOf(boot_log, Kind::kLoadByte, 1) > 0; },
      [&] {
        if (CountOf(boot_log, Kind::kLoadByte, 1) < 10) return false;
        if (bytes_at_second == 0) bytes_at_second = rig.controller().bytes_total();
        return true;
      });
  const CliResult result = rig.Run(CliRun{{"update", file, "--yes"}, "", false, &sigint});
  EXPECT_EQ(result.exit_code, 130);
  EXPECT_EQ(CountOf(boot_log, Kind::kWritePage, 1), 0u);
  EXPECT_LT(CountOf(boot_log, Kind::kLoadByte, 1), 64u);
  // Not a byte after the wait that saw it, beyond the one in flight.
  EXPECT_LE(rig.controller().bytes_total() - bytes_at_second, 1u);
  EXPECT_FALSE(std::filesystem::exists(rig.dir().File("temp.tmp")));
  EXPECT_NE(result.err.find("stopped by SIGINT, at once by a second signal: the step running was "
                            "cut off. Done: nothing. Not done: update (cut off)."),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(LinesIdle(rig));
}

// (A second signal ends the process: posix_stop_signals_test.cpp runs the
// program for it.)
TEST(StopSignals, HandlersCountTheSignal) {
  const cli::StopSignals& signals = cli::InstallStopSignals();
  EXPECT_EQ(signals.Seen().count, 0);
  std::raise(SIGTERM);
  EXPECT_EQ(signals.Seen().count, 1);
  EXPECT_EQ(signals.Seen().first, SIGTERM);
  EXPECT_EQ(cli::ExitCodeForSignal(signals.Seen().first), 143);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace
}  // namespace orv
