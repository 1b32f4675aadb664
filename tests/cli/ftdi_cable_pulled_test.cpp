// An FTDI cable pulled in the middle of a command: the command stops at
// once with its message and why, exits 1 and reports nothing as done; the
// port is closed, so the command after the cable is back opens it anew.
#include <gtest/gtest.h>

#include "cli/cli_rig.h"
#include "cli/exit_codes.h"
#include "firmware/update_packer.h"
#include "resources/control_ids.h"
#include "settings/settings_fixture.h"
#include "support/rig.h"

namespace orv {
namespace {

using testing::CliResult;
using testing::CliRig;

constexpr sim::SimulatedAdapter kFt232r{sim::SimulatedAdapter::Kind::kFt232r, 1};

// An update file of three pages for the default controller.
std::string ThreePageUpdate(CliRig& rig) {
  firmware::FirmwareImage image;
  for (std::uint32_t address = 0; address < 3 * 64; ++address) {
    image.bytes[address] = static_cast<std::uint8_t>(address * 7 + 1);
  }
  return rig.WriteFile("V2105_2105.upd", firmware::PackScrambled(image, 0x21));
}

struct PulledCase {
  const char* what;
  std::vector<std::string> args;  // "FILE" stands for the update file
};

std::vector<std::string> ArgsFor(const PulledCase& c, CliRig& rig) {
  std::vector<std::string> args = c.args;
  for (std::string& arg : args) {
    if (arg == "FILE") arg = ThreePageUpdate(rig);
  }
  return args;
}

TEST(FtdiCablePulled, TheCommandStopsAtOnceSaysWhyAndExitsOne) {
  const PulledCase cases[] = {
      {"read", {"read"}},
      {"write", {"write", "--set", "control_speed=12", "--set", "startup_power=25"}},
      {"update", {"update", "FILE", "--yes"}},
  };
  for (const PulledCase& c : cases) {
    SCOPED_TRACE(c.what);
    CliRig clean(sim::DefaultControllerModel(), "COM1", "COM1", kFt232r);
    ASSERT_EQ(clean.Run(ArgsFor(c, clean)).exit_code, cli::kExitOk);
    const std::uint64_t transfers = clean.machine().ft232r()->transfers();

    CliRig rig(sim::DefaultControllerModel(), "COM1", "COM1", kFt232r);
    sim::EmulatedFt232r& cable = *rig.machine().ft232r();
    cable.UnplugAfterTransfers(transfers / 2);
    const CliResult pulled = rig.Run(ArgsFor(c, rig));
    EXPECT_EQ(pulled.exit_code, cli::kExitFailed);
    EXPECT_EQ(pulled.out, "") << "nothing is reported as done";
    EXPECT_NE(pulled.err.find("Error: no connection!\n  COM1"), std::string::npos) << pulled.err;
    EXPECT_NE(pulled.err.find("the device is gone"), std::string::npos) << pulled.err;
    // Not one transfer more was tried after the one that failed.
    EXPECT_EQ(cable.transfers(), transfers / 2);
    EXPECT_FALSE(cable.is_open());

    cable.unplugged() = false;
    const CliResult again = rig.Run({"read"});
    EXPECT_EQ(again.exit_code, cli::kExitOk) << again.err;
  }
}

// Within one run of the program: the port is closed, and the next command
// opens it again and restarts the controller before its handshake, as after
// any command cut off part-way.
TEST(FtdiCablePulled, TheNextCommandOpensThePortAnewAndRestartsTheController) {
  testing::Rig rig;
  rig.machine().AttachFt232r();
  sim::EmulatedFt232r& cable = *rig.machine().ft232r();
  ui::HeadlessWindow& main = rig.OpenMainWindow();
  ASSERT_TRUE(main.Click(res::kReadButton));
  ASSERT_EQ(testing::Boxes(rig.desktop()), std::vector<testing::Box>{});
  const std::vector<std::string> clean_traffic = testing::Traffic(rig.controller());
  const std::uint64_t read_transfers = cable.transfers();
  rig.desktop().ClearTranscript();
  rig.controller().ClearLog();

  cable.UnplugAfterTransfers(read_transfers / 2);
  ASSERT_TRUE(main.Click(res::kReadButton));
  ASSERT_EQ(rig.desktop().MessageBoxes().size(), 1u);
  EXPECT_EQ(rig.desktop().MessageBoxes()[0].text, "no connection!");
  EXPECT_NE(rig.desktop().MessageBoxes()[0].detail.find("the device is gone"), std::string::npos);
  EXPECT_FALSE(rig.link_state().port_open);
  EXPECT_TRUE(rig.link_state().command_cut_off);

  cable.unplugged() = false;
  rig.desktop().ClearTranscript();
  rig.controller().ClearLog();
  const int resets = rig.controller().resets();
  ASSERT_TRUE(main.Click(res::kReadButton));
  EXPECT_EQ(testing::Boxes(rig.desktop()), std::vector<testing::Box>{});
  EXPECT_EQ(testing::Traffic(rig.controller()), clean_traffic);
  EXPECT_EQ(rig.controller().resets(), resets + 1);
}

}  // namespace
}  // namespace orv
