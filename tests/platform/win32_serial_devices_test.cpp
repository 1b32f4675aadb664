// The Windows listing: the Ports class (canned, then SetupAPI's own under
// wine) as serial devices, and the COM names that open each.
#include <gtest/gtest.h>

#include <iostream>

#include "platform/serial_devices.h"
#include "support/canned_ports.h"

namespace orv {
namespace {

platform::SysfsRoots Canned() {
  platform::SysfsRoots roots;
  roots.ports_class = testing::CannedPortsClass;
  return roots;
}

TEST(Win32SerialDevices, ComPortsByNumberWithTheComNamesThatOpenThem) {
  const std::vector<platform::SerialDevice> devices = platform::ListSerialDevices(Canned());
  std::vector<std::string> names;
  for (const platform::SerialDevice& device : devices) names.push_back(device.name);
  EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM5", "COM7", "COM12"}));

  const std::map<std::string, std::string> mapping = {{"COM1", "COM12"}, {"COM2", "\\\\.\\com7"}};
  const std::vector<std::vector<std::string>> opened_by = {
      {}, {"COM5"}, {"COM2", "COM7"}, {"COM1"}};
  for (std::size_t i = 0; i < devices.size(); ++i) {
    EXPECT_EQ(platform::ComNamesOf(devices[i], mapping, Canned()), opened_by[i]) << names[i];
  }
  EXPECT_EQ(platform::ComNamesOf(devices[0], {}, Canned()), std::vector<std::string>{"COM1"});

  const std::optional<platform::SerialDevice> ftdi =
      platform::DescribeSerialDevice("\\\\.\\COM5", Canned());
  ASSERT_TRUE(ftdi);
  EXPECT_EQ(ftdi->serial_number, "A50285BI");
  EXPECT_FALSE(platform::DescribeSerialDevice("COM9", Canned()));
  EXPECT_FALSE(platform::DescribeSerialDevice("LPT1", Canned()));
}

// SetupAPI itself, once: the calls run through without a fault, and what
// the system lists is recorded (wine's prefix without serial ports lists
// none).
TEST(Win32SerialDevices, SetupApiListsThisMachinesPorts) {
  const std::vector<platform::SerialDevice> devices = platform::ListSerialDevices();
  std::string listed;
  for (const platform::SerialDevice& device : devices) {
    listed += device.name + " \"" + device.friendly_name + "\" " + device.driver + "; ";
    EXPECT_FALSE(device.name.empty());
  }
  RecordProperty("listed", listed.empty() ? "none" : listed);
  std::cout << "SetupAPI lists: " << (listed.empty() ? "none" : listed) << "\n";
}

}  // namespace
}  // namespace orv
