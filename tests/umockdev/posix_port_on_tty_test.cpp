// The real POSIX serial backend on device nodes with modem lines: a
// settings Read through a USB-serial /dev/ttyUSB0 or a 16550's node goes to
// the controller as it goes through the emulator's own port, on the line
// backend the device's driver in sysfs chooses.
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

// The Read on the emulator's own port, on the native backend.
struct Reference {
  Reference() : rig(Options()) {
    rig.OpenMainWindow();
    result = ReadOn(rig);
  }
  static testing::RigOptions Options() {
    testing::RigOptions options;
    options.model = ReadyController("type21.json");
    return options;
  }
  testing::Rig rig;
  ReadResult result;
};

TEST(PosixPortOnTty, NativeReadMatchesTheEmulatorsOwnPort) {
  Reference reference;
  const ReadResult& expected = reference.result;
  ASSERT_TRUE(expected.boxes.empty());
  ASSERT_FALSE(expected.traffic.empty());

  testing::TtyRig tty(Reference::Options().model);
  ASSERT_TRUE(tty.ok()) << tty.error();
  EXPECT_EQ(ReadOn(tty.rig()), expected);
  // Every line change and status read was a modem ioctl on the node, and
  // each one reached the adapter.
  EXPECT_EQ(tty.tty().modem_ioctls(), tty.rig().adapter().accesses());
  EXPECT_EQ(tty.rig().adapter().accesses(), reference.rig.adapter().accesses());
}

// With the line mode on auto, the device's kernel driver picks the backend:
// USB-serial drivers the lean one (a line call only where a level changes,
// no delay polls), a 16550 the native one; an option forces lean anyway.
// Every backend gives the native wire, messages and form.
TEST(PosixPortOnTty, TheDriverInSysfsChoosesTheLineBackend) {
  struct Case {
    const char* what;
    testing::TtyDevice device;
    link::LineMode mode;
    bool lean;
  };
  const Case cases[] = {
      {"CH340", testing::UsbTty(testing::Ch340Cable()), link::LineMode::kAuto, true},
      {"FT232R as a tty", testing::UsbTty(testing::Ft232rCable()), link::LineMode::kAuto, true},
      {"16550", testing::Uart16550Tty(), link::LineMode::kAuto, false},
      {"16550, lean forced", testing::Uart16550Tty(), link::LineMode::kLeanTty, true},
  };
  Reference reference;
  const std::uint64_t native_accesses = reference.rig.adapter().accesses();
  for (const Case& c : cases) {
    testing::TtyRig tty(Reference::Options().model, c.device, {c.mode});
    ASSERT_TRUE(tty.ok()) << c.what << ": " << tty.error();
    EXPECT_EQ(ReadOn(tty.rig()), reference.result) << c.what;
    const std::uint64_t accesses = tty.rig().adapter().accesses();
    EXPECT_EQ(tty.tty().modem_ioctls(), accesses) << c.what;
    if (c.lean) {
      EXPECT_LT(accesses * 5, native_accesses) << c.what;  // 2831 against 41408 here
    } else {
      EXPECT_EQ(accesses, native_accesses) << c.what;
    }
  }
}

}  // namespace
}  // namespace orv
