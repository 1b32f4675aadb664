// The parallel port through the real ppdev backend, on ppdev nodes of a
// umockdev testbed with the emulated parallel adapter behind parport0: the
// port is claimed only once a command works on it, never while a serial
// port is in use, and given back when another port is chosen and at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "firmware/chip_service.h"
#include "platform/ppdev_port_io.h"
#include "resources/control_ids.h"
#include "support/rig.h"
#include "umockdev/emulated_parport.h"
#include "umockdev/umockdev_testbed.h"

namespace orv {
namespace {

using Claims = std::vector<std::string>;

// parport0 answers as a port with the emulated adapter behind it; parport1
// and 2 are nodes that answer no ppdev ioctl, so no real node is reached.
class ParportTestbed {
 public:
  ParportTestbed() {
    if (!testing::UmockdevTestbed::Active()) {
      error_ = "umockdev's library is not preloaded: run this program through umockdev-wrapper";
      return;
    }
    for (int device = 0; device < platform::kPpdevDevices; ++device) {
      const std::string name = "parport" + std::to_string(device);
      if (!testbed_.Add("P: /devices/platform/parport_pc.956/ppdev/" + name + "\nN: " + name +
                            "\nE: SUBSYSTEM=ppdev\nE: DEVNAME=/dev/" + name + "\n\n",
                        &error_)) {
        return;
      }
      if (!std::filesystem::exists(testbed_.root() + "/dev/" + name)) {
        error_ = "the testbed made no /dev/" + name;
        return;
      }
    }
    parport_ = std::make_unique<testing::EmulatedParport>(testbed_, "/dev/parport0");
  }

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  testing::EmulatedParport& parport() { return *parport_; }

 private:
  testing::UmockdevTestbed testbed_;
  std::string error_;
  std::unique_ptr<testing::EmulatedParport> parport_;
};

// The application with the machine's ppdev driver as its parallel port.
struct PpdevRig {
  PpdevRig(ParportTestbed& testbed, const std::string& setup_port)
      : io(platform::PpdevPortIo::OpenIfAvailable()), rig(Options(io.get(), setup_port)) {
    testbed.parport().Attach(*rig.machine().parallel_port());
    rig.OpenMainWindow();
  }
  static testing::RigOptions Options(platform::PortIo* io, const std::string& setup_port) {
    testing::RigOptions options;
    options.parallel_adapter = true;
    options.port_io = io;
    options.setup_port = setup_port;
    return options;
  }
  std::unique_ptr<platform::PortIo> io;
  testing::Rig rig;
};

TEST(PpdevOnTestbed, FindingTheParallelPortClaimsNothing) {
  ParportTestbed testbed;
  ASSERT_TRUE(testbed.ok()) << testbed.error();
  EXPECT_NE(platform::PpdevPortIo::OpenIfAvailable(), nullptr);
  EXPECT_EQ(testbed.parport().claims(), Claims{});
}

TEST(PpdevOnTestbed, ARunOnASerialPortNeverClaimsTheParallelPort) {
  ParportTestbed testbed;
  ASSERT_TRUE(testbed.ok()) << testbed.error();
  PpdevRig f(testbed, "COM1");
  ASSERT_TRUE(f.rig.main().Click(res::kReadButton));
  EXPECT_FALSE(f.rig.controller().log().empty());
  ASSERT_TRUE(f.rig.main().Click(res::kEndButton));
  EXPECT_EQ(testbed.parport().claims(), Claims{});
  EXPECT_EQ(testbed.parport().register_ioctls(), 0u);
}

TEST(PpdevOnTestbed, ACommandClaimsTheParallelPortUntilAnotherPortIsChosen) {
  ParportTestbed testbed;
  ASSERT_TRUE(testbed.ok()) << testbed.error();
  PpdevRig f(testbed, "0378");
  EXPECT_EQ(testbed.parport().claims(), Claims{});
  // Controller Info works through ppdev to the adapter.
  ASSERT_TRUE(f.rig.main().ChooseMenu(res::kControllerInfoItem));
  ASSERT_FALSE(f.rig.desktop().MessageBoxes().empty());
  EXPECT_EQ(f.rig.desktop().MessageBoxes().back().caption, firmware::kInfoCaption);
  EXPECT_EQ(testbed.parport().claims(), Claims{"claim"});
  EXPECT_TRUE(testbed.parport().claimed());
  ASSERT_TRUE(f.rig.main().ChooseMenu(res::kPortCom1Item));
  EXPECT_EQ(testbed.parport().claims(), (Claims{"claim", "release"}));
  EXPECT_FALSE(testbed.parport().claimed());
}

TEST(PpdevOnTestbed, EndGivesTheParallelPortBack) {
  ParportTestbed testbed;
  ASSERT_TRUE(testbed.ok()) << testbed.error();
  PpdevRig f(testbed, "0378");
  f.rig.link().SetDataOut(1);
  EXPECT_EQ(testbed.parport().claims(), Claims{"claim"});
  ASSERT_TRUE(f.rig.main().Click(res::kEndButton));
  EXPECT_EQ(testbed.parport().claims(), (Claims{"claim", "release"}));
}

}  // namespace
}  // namespace orv
