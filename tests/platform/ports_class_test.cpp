// Windows' Ports class entries read into serial devices, and the line
// backend `auto` gives each: the same table as on Linux.
#include "platform/ports_class.h"

#include <gtest/gtest.h>

#include "link/line_options.h"
#include "platform/serial_devices.h"
#include "support/canned_ports.h"

namespace orv {
namespace {

using platform::SerialDevice;
using platform::SerialDeviceKind;

SerialDevice Expected(std::string name, SerialDeviceKind kind, std::string driver,
                      std::string friendly, std::uint16_t vendor = 0, std::uint16_t product = 0,
                      std::string serial = "", bool bit_bang = false) {
  SerialDevice device;
  device.name = name;
  device.path = name;
  device.kind = kind;
  device.driver = std::move(driver);
  device.friendly_name = std::move(friendly);
  device.vendor_id = vendor;
  device.product_id = product;
  device.serial_number = std::move(serial);
  device.can_bit_bang = bit_bang;
  return device;
}

TEST(PortsClass, EntriesBecomeDevicesWithTheirIdsServiceAndSerial) {
  using testing::CannedCh340;
  const std::vector<std::pair<platform::PortsClassEntry, SerialDevice>> cases = {
      {CannedCh340(), Expected("COM12", SerialDeviceKind::kUsbSerial, "CH341SER_A64",
                               "USB-SERIAL CH340 (COM12)", 0x1A86, 0x7523)},
      {testing::CannedFt232r(),
       Expected("COM5", SerialDeviceKind::kUsbSerial, "FTSER2K", "USB Serial Port (COM5)", 0x0403,
                0x6001, "A50285BI", true)},
      {testing::CannedCdcAcm(),
       Expected("COM7", SerialDeviceKind::kUsbSerial, "usbser", "USB Serial Device (COM7)", 0x2341,
                0x0043, "75833353035351E0E1A1")},
      {testing::CannedMainboardCom1(),
       Expected("COM1", SerialDeviceKind::kNativeUart, "Serial", "Communications Port (COM1)")},
      // An FT232BM (REV_0400) cannot bit-bang; a port name in lower case.
      {{"com3", "", {"USB\\VID_0403&PID_6001&REV_0400"}, "FTSER2K", "USB\\VID_0403&PID_6001\\X1"},
       Expected("COM3", SerialDeviceKind::kUsbSerial, "FTSER2K", "", 0x0403, 0x6001, "X1")},
      // Ids that say nothing: a native port without a serial number.
      {{"COM4", "", {"VID_12"}, "", "FTDIBUS\\VID_0403+PID_6001\\0000"},
       Expected("COM4", SerialDeviceKind::kNativeUart, "", "")},
  };
  for (const auto& [entry, expected] : cases) {
    SCOPED_TRACE(entry.port_name);
    EXPECT_EQ(platform::DescribePortsClassEntry(entry), expected);
  }
}

TEST(PortsClass, ComNamesOfDeviceTexts) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"COM12", "COM12"}, {"com3", "COM3"},   {"\\\\.\\COM256", "COM256"},
      {"COM257", ""},     {"COM0", ""},       {"COM012", ""},
      {"COM1x", ""},      {"/dev/ttyS0", ""}, {"COM", ""},
      {"\\\\.\\", ""},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(platform::ComNameOfDevice(text), name) << text;
}

// `auto` gives each device what its Linux twin gets: the lean backend with
// the settle time and the proven samples of a cached status for CH34x and
// CDC-ACM, the lean one without them for FTDI's tty, the native one with a
// live status for the mainboard port; a driver service the table does not
// know goes by the maker's vendor id.
TEST(PortsClass, TheDriverServiceOrVendorChoosesTheLineBackend) {
  using link::LineMode;
  struct Case {
    platform::PortsClassEntry entry;
    LineMode mode;
    std::uint64_t settle_ns;
    bool status_is_copy;
  };
  platform::PortsClassEntry renamed_ch340 = testing::CannedCh340();
  renamed_ch340.service = "wchusbser";
  const std::vector<Case> cases = {
      {testing::CannedCh340(), LineMode::kLeanTty, link::kCachedStatusSettleNs, true},
      {testing::CannedFt232r(), LineMode::kLeanTty, 0, false},
      {testing::CannedCdcAcm(), LineMode::kLeanTty, link::kCachedStatusSettleNs, true},
      {testing::CannedMainboardCom1(), LineMode::kNative, 0, false},
      {renamed_ch340, LineMode::kLeanTty, link::kCachedStatusSettleNs, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.port_name + " " + c.entry.service);
    const SerialDevice device = platform::DescribePortsClassEntry(c.entry);
    const link::PortLineMode chosen = link::ChoosePortLineMode({}, device.driver, device.vendor_id);
    EXPECT_EQ(chosen.mode, c.mode);
    EXPECT_EQ(chosen.status_settle_ns, c.settle_ns);
    EXPECT_EQ(chosen.status_is_copy, c.status_is_copy);
  }
  // The user's choice holds over the table.
  const link::PortLineMode forced =
      link::ChoosePortLineMode({LineMode::kNative, 500'000}, "CH341SER_A64", 0x1A86);
  EXPECT_EQ(forced.mode, LineMode::kNative);
  EXPECT_EQ(forced.status_settle_ns, 500'000u);
}

}  // namespace
}  // namespace orv
