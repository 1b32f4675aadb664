// The serial devices as sysfs lists them, on a tree laid out as the kernel
// does: which ttys count, what is told of each, how a path finds its device.
#include "platform/serial_devices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/sysfs_tree.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

using platform::SerialDevice;
using platform::SerialDeviceKind;

// Builds a small sysfs and dev tree in a temporary folder and checks what the serial device
// functions read from it. ListSerialDevices is tested for which ttys it returns, their order and
// every field; DescribeSerialDevice for finding one from a path; ComNamesOf for the COM names that
// lead to a device. The kernel log is a plain file that is absent unless a test writes it. The
// CanBitBang table at the end needs no tree.
class SerialDevices : public ::testing::Test {
 protected:
  // roots_ takes its paths from dir_ and tree_ takes its from roots_, so the members must be
  // declared in that order.
  SerialDevices() : roots_{dir_.File("sys"), dir_.File("dev")}, tree_(roots_.sys, roots_.dev) {
    std::filesystem::create_directories(roots_.dev);
    roots_.kmsg = dir_.File("kmsg");  // none: the log cannot be read
  }

  // Keeps the order of the listing, so comparing the result tests the sorting too.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const SerialDevice& device : platform::ListSerialDevices(roots_)) {
      names.push_back(device.name);
    }
    return names;
  }

  testing::TempDir dir_;
  platform::SysfsRoots roots_;
  testing::SysfsTree tree_;
};

TEST_F(SerialDevices, ListsRealUartsAndUsbDevicesButNoPlaceholderOrVirtualTty) {
  tree_.AddUart("ttyS0", 4, "0x3F8", 4);
  // The 0 in the second argument marks a port with no hardware behind it. PathsFindTheirDevice
  // shows that this alone decides: there ttyS1 has a real-looking address and interrupt and is
  // still not found.
  for (const char* placeholder : {"ttyS1", "ttyS2", "ttyS10"})
    tree_.AddUart(placeholder, 0, "0x0", 0);
  tree_.AddUart("ttyS11", 4, "0x2E8", 3);  // a second real one, after ttyS0 by number
  tree_.AddVirtualTty("tty0");
  tree_.AddVirtualTty("console");
  tree_.AddUsbSerial(testing::Ft232rCable("ttyUSB1"));
  tree_.AddUsbSerial(testing::Ch340Cable("ttyUSB0"));
  tree_.AddUsbSerial(testing::CdcAcmDevice("ttyACM0"));
  // Sorted by name, not by when it was added: ttyUSB0 went into the tree after ttyUSB1 but is
  // listed before it.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"ttyACM0", "ttyS0", "ttyS11", "ttyUSB0", "ttyUSB1"}));
}

// Whole structs are compared, so a field not set below is checked as well: it must keep its
// default, such as the empty serial number of the CH340 or can_bit_bang on all but the FTDI cable.
TEST_F(SerialDevices, TellsWhatEachDeviceIs) {
  tree_.AddUart("ttyS0", 4, "0x3F8", 4);
  tree_.AddUsbSerial(testing::Ft232rCable("ttyUSB0"));
  tree_.AddUsbSerial(testing::Ch340Cable("ttyUSB1"));
  tree_.AddUsbSerial(testing::CdcAcmDevice("ttyACM0"));
  const std::string by_id = roots_.dev + "/serial/by-id/";

  SerialDevice uart;
  uart.name = "ttyS0";
  uart.path = roots_.dev + "/ttyS0";
  uart.driver = "serial";
  uart.io_port = "0x3F8";
  uart.irq = 4;

  SerialDevice ftdi;
  ftdi.name = "ttyUSB0";
  ftdi.path = roots_.dev + "/ttyUSB0";
  ftdi.kind = SerialDeviceKind::kUsbSerial;
  ftdi.driver = "ftdi_sio";
  ftdi.by_id = by_id + "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  ftdi.vendor_id = 0x0403;
  ftdi.product_id = 0x6001;
  ftdi.serial_number = "A50285BI";
  ftdi.manufacturer = "FTDI";
  ftdi.product = "FT232R USB UART";
  ftdi.can_bit_bang = true;

  SerialDevice ch340;
  ch340.name = "ttyUSB1";
  ch340.path = roots_.dev + "/ttyUSB1";
  ch340.kind = SerialDeviceKind::kUsbSerial;
  ch340.driver = "ch341-uart";
  // With no serial number in the device, the by-id name has none either.
  ch340.by_id = by_id + "usb-1a86_USB_Serial-if00-port0";
  ch340.vendor_id = 0x1a86;
  ch340.product_id = 0x7523;
  ch340.product = "USB Serial";

  SerialDevice acm;
  acm.name = "ttyACM0";
  acm.path = roots_.dev + "/ttyACM0";
  acm.kind = SerialDeviceKind::kUsbSerial;
  acm.driver = "cdc_acm";
  acm.by_id = by_id + "usb-Arduino_Uno_95635333-if00";
  acm.vendor_id = 0x2341;
  acm.product_id = 0x0043;
  acm.serial_number = "95635333";
  acm.manufacturer = "Arduino";
  acm.product = "Uno";

  // In name order again: ttyACM0, ttyS0, ttyUSB0, ttyUSB1.
  EXPECT_EQ(platform::ListSerialDevices(roots_),
            (std::vector<SerialDevice>{acm, uart, ftdi, ch340}));
}

// The paths are written with the usual /dev while the tree lies in a temporary folder, so the
// lookup has to carry them over to roots_. A bare "ttyUSB0" is no path and finds nothing.
TEST_F(SerialDevices, PathsFindTheirDevice) {
  tree_.AddUart("ttyS0", 4, "0x3F8", 4);
  tree_.AddUart("ttyS1", 0, "0x2F8", 3);
  tree_.AddUsbSerial(testing::Ft232rCable("ttyUSB0"));
  const std::string by_id = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  struct Case {
    std::string path;
    std::string name;  // "" no device
  };
  const Case cases[] = {
      {"/dev/ttyUSB0", "ttyUSB0"},
      {by_id, "ttyUSB0"},
      {"/dev/ttyS0", "ttyS0"},
      {"/dev/ttyS1", ""},
      {"/dev/ttyUSB7", ""},
      {"/dev/serial/by-id/none", ""},
      {"ttyUSB0", ""},
      {dir_.File("elsewhere"), ""},
  };
  for (const Case& c : cases) {
    const std::optional<SerialDevice> device = platform::DescribeSerialDevice(c.path, roots_);
    EXPECT_EQ(device ? device->name : "", c.name) << c.path;
  }
  // A by-id link leads to the full description, not just the name.
  EXPECT_EQ(platform::DescribeSerialDevice(by_id, roots_)->driver, "ftdi_sio");
}

// A name that is not mapped falls to its default port: ttyS1 is COM2 without being mapped, and
// gains COM6 from the mapping.
TEST_F(SerialDevices, ComNamesGoByMappingAndDefaults) {
  tree_.AddUart("ttyS0", 4, "0x3F8", 4);
  tree_.AddUart("ttyS1", 4, "0x2F8", 3);
  tree_.AddUsbSerial(testing::Ft232rCable("ttyUSB0"));
  // Empty files stand in for the device nodes.
  for (const char* name : {"ttyS0", "ttyS1", "ttyUSB0"})
    testing::WriteBytes(roots_.dev + "/" + name, "");
  const std::map<std::string, std::string> mapping{
      {"COM1", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
      {"COM5", "/dev/ttyUSB0"},
      {"COM6", "/dev/ttyS1"}};
  const std::vector<SerialDevice> devices = platform::ListSerialDevices(roots_);
  // Guards the indexes 0 to 2 used below, which are ttyS0, ttyS1 and ttyUSB0 in name order.
  ASSERT_EQ(devices.size(), 3u);
  using Names = std::vector<std::string>;
  // A mapping replaces the default: COM1 now leads to the USB cable, which leaves ttyS0 without a
  // name.
  EXPECT_EQ(platform::ComNamesOf(devices[0], mapping, roots_), Names{});  // COM1 mapped away
  EXPECT_EQ(platform::ComNamesOf(devices[1], mapping, roots_), (Names{"COM2", "COM6"}));
  // COM1 arrives through the by-id link and COM5 through the plain path; both count as the same
  // device.
  EXPECT_EQ(platform::ComNamesOf(devices[2], mapping, roots_), (Names{"COM1", "COM5"}));
}

// The kernel logs a CH34x that cannot hold a break as it probes the port;
// a cable plugged in after it on the same name is another one.
TEST_F(SerialDevices, ACableTheKernelSaysFakesItsBreakIsMarked) {
  // Numbers the cables 1-1, 1-2 and 1-3, matching the "usb 1-N" entries in the log below.
  int usb_port = 1;
  for (const char* tty : {"ttyUSB0", "ttyUSB1", "ttyUSB10"}) {
    testing::UsbSerialSpec cable = testing::Ch340Cable(tty);
    cable.usb_port = "1-" + std::to_string(usb_port++);
    // The sample cable has one fixed by-id name, which three cables cannot share.
    cable.by_id.clear();
    tree_.AddUsbSerial(cable);
  }
  // The break message comes before the "attached" line of the same probe, so an attach must not
  // clear it. ttyUSB0 stays marked. ttyUSB1 is marked at 903, unplugged at 905 and attached anew
  // at 906 without the message, so the mark is gone. ttyUSB10 begins with the text "ttyUSB1" and
  // must not pick up that port's messages.
  testing::WriteBytes(
      roots_.kmsg,
      "6,901,100,-;ch341-uart ttyUSB0: break control not supported, using simulated break\n"
      "6,902,101,-;usb 1-1: ch341-uart converter now attached to ttyUSB0\n"
      "6,903,200,-;ch341-uart ttyUSB1: break control not supported, using simulated break\n"
      "6,904,201,-;usb 1-2: ch341-uart converter now attached to ttyUSB1\n"
      "6,905,300,-;ch341-uart ttyUSB1: ch341-uart converter now disconnected from ttyUSB1\n"
      "6,906,400,-;usb 1-2: ch341-uart converter now attached to ttyUSB1\n"
      "6,907,500,-;usb 1-3: ch341-uart converter now attached to ttyUSB10\n");
  std::map<std::string, bool> fakes;
  for (const SerialDevice& device : platform::ListSerialDevices(roots_)) {
    fakes[device.name] = device.fakes_break;
  }
  EXPECT_EQ(fakes, (std::map<std::string, bool>{
                       {"ttyUSB0", true}, {"ttyUSB1", false}, {"ttyUSB10", false}}));
}

// Vendor and product ids alone are not enough: 0x0403:0x6001 can bit-bang with release 0x0600 but
// not with 0x0400, and a missing release counts as able.
TEST(CanBitBang, TheFtdiChipsWithSynchronousBitBang) {
  struct Case {
    std::uint16_t vid, pid;
    std::optional<std::uint16_t> bcd;
    bool can;
  };
  const Case cases[] = {
      {0x0403, 0x6001, 0x0600, true},        // FT232R
      {0x0403, 0x6001, std::nullopt, true},  // no bcdDevice: the common chip
      {0x0403, 0x6001, 0x0400, false},       // FT232BM: asynchronous bit-bang only
      {0x0403, 0x6015, 0x1000, true},        // FT-X
      {0x0403, 0x6014, 0x0900, true},        // FT232H
      {0x0403, 0x6010, 0x0700, false},       // FT2232H: not a cable chip we drive
      {0x1a86, 0x7523, 0x0264, false},       // CH340
      {0x067b, 0x2303, 0x0300, false},       // PL2303
  };
  for (const Case& c : cases) {
    // Hex output makes a failing product id read as it does in the table.
    EXPECT_EQ(platform::CanBitBang(c.vid, c.pid, c.bcd), c.can) << std::hex << c.pid;
  }
}

}  // namespace
}  // namespace orv
