// A USB-serial cable pulled in the middle of a command, on the real POSIX
// serial backend: the modem ioctls of /dev/ttyUSB0 start failing as the
// kernel's do for a device that went away. The first failing ioctl stops
// the command with the reason beside "no connection!", and the port is
// closed.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "resources/control_ids.h"
#include "settings/settings_fixture.h"
#include "support/temp_dir.h"
#include "umockdev/tty_rig.h"

namespace orv {
namespace {

using testing::TtyRig;

const char kUpdateFile[] = "0000:00C0\n0001:0012\n0040:0034\n0041:0056\n";

struct Case {
  const char* what;
  int error_number;
  // Runs the command; the ioctls fail from `fail_after` more on.
  std::function<void(TtyRig&)> before;
  std::function<void(TtyRig&)> command;
  std::uint64_t fail_after;
};

void Read(TtyRig& tty) {
  ASSERT_TRUE(tty.rig().main().Click(res::kReadButton));
}

TEST(PulledTty, AFailingIoctlStopsTheCommandAndClosesThePort) {
  const Case cases[] = {
      {"Read, ENODEV", ENODEV, nullptr, Read, 1200},
      {"Write, EIO", EIO, Read,
       [](TtyRig& tty) { ASSERT_TRUE(tty.rig().main().Click(res::kWriteButton)); }, 400},
      {"update, ENXIO", ENXIO, nullptr,
       [](TtyRig& tty) {
         tty.rig().desktop().QueueChosenFile(tty.rig().dir().File("V2105_2105.upd"));
         ASSERT_TRUE(tty.rig().main().ChooseMenu(res::kOpenUpdateFileItem));
       },
       1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TtyRig tty(sim::DefaultControllerModel(), testing::Ch340Cable(), {link::LineMode::kAuto});
    ASSERT_TRUE(tty.ok()) << tty.error();
    testing::WriteBytes(tty.rig().dir().File("V2105_2105.upd"), kUpdateFile);
    if (c.before) c.before(tty);
    tty.rig().desktop().ClearTranscript();
    tty.tty().FailFrom(tty.tty().modem_ioctls() + c.fail_after, c.error_number);
    c.command(tty);

    const std::vector<ui::DesktopEvent> boxes = tty.rig().desktop().MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    const ui::DesktopEvent& box = boxes.back();
    EXPECT_EQ(box.caption + "|" + box.text, "Error|no connection!");
    EXPECT_EQ(box.detail.rfind("COM1: /dev/ttyUSB0 is gone", 0), 0u) << box.detail;
    EXPECT_NE(box.detail.find(std::strerror(c.error_number)), std::string::npos) << box.detail;
    EXPECT_EQ(tty.tty().refused_ioctls(), 1u);
    EXPECT_FALSE(tty.rig().link_state().port_open);
    EXPECT_TRUE(testing::IsBlank(tty.rig().main().Text(res::kStatusField)));
  }
}

}  // namespace
}  // namespace orv
