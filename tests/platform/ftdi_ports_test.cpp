// Which COM names stand for FTDI chips: the --port-device mappings, and a
// mapped tty that sysfs shows to be an FTDI chip able to bit-bang.
#include "platform/ftdi_ports.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/sysfs_tree.h"
#include "support/temp_dir.h"

namespace orv::platform {
namespace {

TEST(ParsePortDevice, FtdiAndPathMappingsShareTheComNames) {
  struct Case {
    std::vector<std::string> options;
    std::map<std::string, std::string> devices;
    std::map<std::string, std::string> ftdi_serials;  // "" for the first chip
    std::string error;                                // of the last option
  };
  const Case cases[] = {
      {{"COM1=ftdi"}, {}, {{"COM1", ""}}, ""},
      {{"com2=ftdi:A50285BI"}, {}, {{"COM2", "A50285BI"}}, ""},
      {{"COM1=/dev/ttyUSB0", "COM1=ftdi"}, {}, {{"COM1", ""}}, ""},
      {{"COM1=ftdi", "COM1=/dev/ttyUSB0"}, {{"COM1", "/dev/ttyUSB0"}}, {}, ""},
      {{"COM1=ftdi:"}, {}, {}, "the FTDI serial of COM1 is empty"},
      {{"COM1=ftdi:A B"}, {}, {}, "the FTDI serial of COM1 may hold only printable characters"},
      {{"COM9=ftdi"}, {}, {}, "\"COM9\" is not a port from COM1 to COM8"},
      {{"COM1=ftdix"}, {}, {}, "the device of COM1 must be an absolute path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back());
    std::map<std::string, std::string> devices;
    std::map<std::string, FtdiSelector> ftdi;
    std::string error;
    bool ok = true;
    for (const std::string& option : c.options)
      ok = ParsePortDevice(option, &devices, &ftdi, &error);
    EXPECT_EQ(ok, c.error.empty());
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(devices, c.devices);
    std::map<std::string, std::string> serials;
    for (const auto& [name, selector] : ftdi) {
      EXPECT_EQ(selector.product_id, 0) << "any FTDI product";
      serials[name] = selector.serial;
    }
    EXPECT_EQ(serials, c.ftdi_serials);
  }
}

class FtdiPortsOnSysfs : public ::testing::Test {
 protected:
  FtdiPortsOnSysfs() : roots_{dir_.File("sys"), dir_.File("dev")}, tree_(roots_.sys, roots_.dev) {
    std::filesystem::create_directories(roots_.dev);
    tree_.AddUsbSerial(testing::Ft232rCable("ttyUSB0"));
    tree_.AddUsbSerial(testing::Ch340Cable("ttyUSB1"));
    testing::UsbSerialSpec no_serial = testing::Ft232rCable("ttyUSB2");
    no_serial.serial = "";
    no_serial.usb_port = "1-3";
    no_serial.by_id = "";
    tree_.AddUsbSerial(no_serial);
  }

  FtdiPorts Ports(bool ttys_bit_bang) {
    return FtdiPorts(chips_, {{"COM4", {}}},
                     {{"COM1", "/dev/ttyUSB0"}, {"COM2", "/dev/ttyUSB1"}, {"COM3", "/dev/ttyUSB2"}},
                     ttys_bit_bang, roots_);
  }

  testing::TempDir dir_;
  SysfsRoots roots_;
  testing::SysfsTree tree_;
  class NoChips final : public FtdiChips {
    std::unique_ptr<FtdiChip> Open(const FtdiSelector&, std::string*) override { return nullptr; }
  } chips_;
};

TEST_F(FtdiPortsOnSysfs, AnFtdiTtyWithASerialNumberStandsForItsChipUnlessSwitchedOff) {
  const FtdiPorts ports = Ports(true);
  const std::optional<FtdiSelector> ftdi_tty = ports.Find("COM1");
  ASSERT_TRUE(ftdi_tty);
  EXPECT_EQ(ftdi_tty->vendor_id, 0x0403);
  EXPECT_EQ(ftdi_tty->product_id, 0x6001);
  EXPECT_EQ(ftdi_tty->serial, "A50285BI");
  EXPECT_FALSE(ports.Find("COM2")) << "a CH340 has no bit-bang mode";
  EXPECT_FALSE(ports.Find("COM3")) << "without a serial number the chip is not told apart";
  EXPECT_TRUE(ports.Find("COM4"));
  EXPECT_FALSE(ports.MappedToChip("COM1"));
  EXPECT_TRUE(ports.MappedToChip("COM4"));

  const FtdiPorts switched_off = Ports(false);
  EXPECT_FALSE(switched_off.Find("COM1"));
  EXPECT_TRUE(switched_off.Find("COM4")) << "an explicit mapping holds";
}

}  // namespace
}  // namespace orv::platform
