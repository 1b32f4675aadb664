// The Win32 COM port backend where no such port exists.
#include "platform/win32_serial_port.h"

#include <gtest/gtest.h>

namespace orv::platform {
namespace {

TEST(Win32DevicePath, ComNamesGetTheDevicePrefixOnce) {
  EXPECT_EQ(Win32DevicePath("COM3"), "\\\\.\\COM3");
  EXPECT_EQ(Win32DevicePath("COM12"), "\\\\.\\COM12");
  EXPECT_EQ(Win32DevicePath("\\\\.\\COM12"), "\\\\.\\COM12");
  EXPECT_EQ(Win32DevicePath("\\\\.\\com7"), "\\\\.\\COM7");
  EXPECT_EQ(Win32DevicePath("\\\\.\\Global\\Cable"), "\\\\.\\Global\\Cable");
}

TEST(Win32SerialPort, AMissingPortIsRefusedWithItsPathAndTheSystemsWords) {
  std::string error;
  // No machine has a COM250; under the test's wine there are no ports at all.
  EXPECT_EQ(Win32SerialPort::Open("COM250", &error), nullptr);
  EXPECT_EQ(error.rfind("cannot open \\\\.\\COM250: ", 0), 0u) << error;
  EXPECT_GT(error.size(), std::string("cannot open \\\\.\\COM250: ").size()) << error;

  Win32SerialPorts ports(std::map<std::string, std::string>{{"COM1", "COM250"}});
  EXPECT_EQ(ports.Open("COM1"), nullptr);
}

}  // namespace
}  // namespace orv::platform
