// The serial-device listing on the machine's own /sys, as a umockdev
// testbed shows it. (umockdev's preload does not show readlink() the
// testbed's /dev links, so those are read from the testbed's folder.)
#include <gtest/gtest.h>

#include "platform/serial_devices.h"
#include "support/sysfs_tree.h"
#include "umockdev/umockdev_testbed.h"

namespace orv {
namespace {

TEST(SerialDevicesOnTestbed, ListsTheTestbedsDevicesFromTheSystemsSysfs) {
  testing::UmockdevTestbed testbed;
  ASSERT_TRUE(testing::UmockdevTestbed::Active()) << "run through umockdev-wrapper";
  testing::SysfsTree tree(testbed.root() + "/sys", testbed.root() + "/dev");
  tree.AddUart("ttyS0", 4, "0x3F8", 4);
  tree.AddUart("ttyS1", 0, "0x2F8", 3);
  tree.AddUsbSerial(testing::Ft232rCable("ttyUSB0"));
  platform::SysfsRoots roots;
  roots.dev = testbed.root() + "/dev";
  const std::vector<platform::SerialDevice> devices = platform::ListSerialDevices(roots);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "ttyS0");
  EXPECT_EQ(devices[1].name, "ttyUSB0");
  EXPECT_EQ(devices[1].by_id,
            roots.dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  EXPECT_TRUE(devices[1].can_bit_bang);
  const std::optional<platform::SerialDevice> by_link =
      platform::DescribeSerialDevice(devices[1].by_id, roots);
  ASSERT_TRUE(by_link.has_value());
  EXPECT_EQ(by_link->driver, "ftdi_sio");
}

}  // namespace
}  // namespace orv
