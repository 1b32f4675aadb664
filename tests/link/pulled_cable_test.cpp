// A cable pulled in the middle of a command: the first line call that fails
// stops the command, which says so with the reason beside its message,
// reports nothing done that was not, and exits 1. The port is closed, so the
// next command opens it again, and that command restarts the controller
// first, as after any command cut off part-way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_rig.h"
#include "cli/exit_codes.h"
#include "resources/control_ids.h"
#include "settings/settings_fixture.h"

namespace orv {
namespace {

using testing::CliResult;
using testing::CliRig;

const std::string kPulled =
    "Error: no connection!\n"
    "  COM1: the emulated cable is gone: it was pulled out\n";

struct Cable {
  const char* name;
  sim::SimulatedAdapter adapter;
};
const Cable kCables[] = {
    {"native port", {}},
    {"CH340, lean tty", {sim::SimulatedAdapter::Kind::kUsbSerial, 1}},
};

struct Command {
  const char* name;
  std::vector<std::string> args;
  std::string done;  // what the command prints when it went through
};

std::vector<Command> Commands(CliRig& rig) {
  const std::string update =
      rig.WriteFile("V2105_2105.upd", "0000:00C0\n0001:0012\n0040:0034\n0041:0056\n");
  return {
      {"read", {"read"}, "Version/Typ"},
      {"write", {"write", "--set", "startup_power=30", "--set", "timing=30"}, "written"},
      {"update", {"update", update, "--yes"}, "updated"},
  };
}

TEST(PulledCable, StopsTheCommandAtTheFirstFailedCallWithItsReason) {
  for (const Cable& cable : kCables) {
    SCOPED_TRACE(cable.name);
    CliRig probe(sim::DefaultControllerModel(), "COM1", "COM1", cable.adapter);
    for (const Command& command : Commands(probe)) {
      SCOPED_TRACE(command.name);
      CliRig clean(sim::DefaultControllerModel(), "COM1", "COM1", cable.adapter);
      const CliResult whole = clean.Run(command.args);
      ASSERT_EQ(whole.exit_code, cli::kExitOk) << whole.err;
      ASSERT_NE(whole.out.find(command.done), std::string::npos) << whole.out;

      CliRig rig(sim::DefaultControllerModel(), "COM1", "COM1", cable.adapter);
      const std::uint64_t pulled_at = clean.adapter().accesses() / 2;
      rig.adapter().port_faults().gone_at_access = pulled_at;
      const CliResult result = rig.Run(command.args);
      EXPECT_EQ(result.exit_code, cli::kExitFailed);
      // The update's question comes first.
      EXPECT_TRUE(result.err.ends_with(kPulled)) << result.err;
      EXPECT_EQ(result.out.find(command.done), std::string::npos) << result.out;
      // Not one call more after the first that failed.
      EXPECT_EQ(rig.adapter().accesses(), pulled_at);
      EXPECT_EQ(rig.adapter().refused_calls(), 1u);
    }
  }
}

TEST(PulledCable, TheNextCommandOpensThePortAgainAndRestartsTheController) {
  testing::SettingsRig f("type21.json");
  testing::Rig& rig = f.rig;
  ASSERT_TRUE(f.main().Click(res::kReadButton));
  ASSERT_EQ(testing::Boxes(rig.desktop()), std::vector<testing::Box>{});
  const std::string version = f.main().Text(res::kVersionField);
  const int resets = f.controller().resets();
  rig.desktop().ClearTranscript();

  rig.adapter().port_faults().gone_at_access = rig.adapter().accesses() + 500;
  ASSERT_TRUE(f.main().Click(res::kReadButton));
  ASSERT_EQ(rig.desktop().transcript().size(), 1u);
  const ui::DesktopEvent& box = rig.desktop().transcript().front();
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.text, "no connection!");
  EXPECT_EQ(box.detail, "COM1: the emulated cable is gone: it was pulled out");
  EXPECT_FALSE(rig.link_state().port_open);
  EXPECT_FALSE(rig.adapter().is_open());
  EXPECT_TRUE(testing::IsBlank(f.main().Text(res::kStatusField)));

  // Plugged in again: the Read opens the port, finds the adapter, restarts
  // the controller and reads it whole.
  rig.adapter().port_faults().gone_at_access.reset();
  rig.desktop().ClearTranscript();
  ASSERT_TRUE(f.main().Click(res::kReadButton));
  EXPECT_EQ(testing::Boxes(rig.desktop()), std::vector<testing::Box>{});
  EXPECT_EQ(f.main().Text(res::kStatusField), "OK");
  EXPECT_EQ(f.main().Text(res::kVersionField), version);
  EXPECT_EQ(f.controller().resets(), resets + 1);
}

}  // namespace
}  // namespace orv
