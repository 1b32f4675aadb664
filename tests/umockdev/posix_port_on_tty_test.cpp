// The real POSIX serial backend on a USB-serial device node with modem
// lines: a settings Read through /dev/ttyUSB0 goes to the controller as it
// goes through the emulator's own port.
#include <gtest/gtest.h>

#include "resources/control_ids.h"
#include "settings/settings_fixture.h"
#include "umockdev/tty_rig.h"

namespace orv {
namespace {

using testing::Boxes;
using testing::ReadyController;
using testing::Traffic;

// What a Read leaves: the wire, the messages, the form's texts.
struct ReadResult {
  std::vector<std::string> traffic;
  std::vector<testing::Box> boxes;
  std::vector<std::string> texts;
  bool operator==(const ReadResult&) const = default;
};

ReadResult ReadOn(testing::Rig& rig) {
  ui::HeadlessWindow& main = rig.main();
  EXPECT_TRUE(main.Click(res::kReadButton));
  ReadResult result{Traffic(rig.controller()), Boxes(rig.desktop()), {}};
  for (int id : {res::kVersionField, res::kFullSpeedPulseField, res::kNeutralPulseField,
                 res::kStopPulseField, res::kControlSpeedEdit, res::kStartupPowerEdit}) {
    result.texts.push_back(main.Text(id));
  }
  return result;
}

TEST(PosixPortOnTty, NativeReadMatchesTheEmulatorsOwnPort) {
  const sim::ControllerModel model = ReadyController("type21.json");
  testing::RigOptions on_emulator;
  on_emulator.model = model;
  testing::Rig reference(on_emulator);
  reference.OpenMainWindow();
  const ReadResult expected = ReadOn(reference);
  ASSERT_TRUE(expected.boxes.empty());
  ASSERT_FALSE(expected.traffic.empty());

  testing::TtyRig tty(model);
  ASSERT_TRUE(tty.ok()) << tty.error();
  EXPECT_EQ(ReadOn(tty.rig()), expected);
  // Every line change and status read was a modem ioctl on the node, and
  // each one reached the adapter.
  EXPECT_EQ(tty.tty().modem_ioctls(), tty.rig().adapter().accesses());
  EXPECT_EQ(tty.rig().adapter().accesses(), reference.adapter().accesses());
}

}  // namespace
}  // namespace orv
