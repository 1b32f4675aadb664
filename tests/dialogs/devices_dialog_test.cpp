// The Port menu's Devices dialog: the listed devices in each COM name's
// drop-down, the saved mapping selected, Save writing ports.conf, and the
// refusals where nothing can be listed or kept. No device is opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/port_config.h"
#include "resources/control_ids.h"
#include "support/rig.h"

namespace orv {
namespace {

using namespace orv::res;
using platform::SerialDevice;
using platform::SerialDeviceKind;

using Mapping = std::map<std::string, std::string>;

// Reads the file back through the program's own parser, so the tests compare mappings and not file
// text. A failed read is recorded with its error, and the mapping is returned all the same.
Mapping Saved(const std::string& path) {
  Mapping mapping;
  std::string error;
  EXPECT_TRUE(platform::ReadPortConfig(path, &mapping, &error)) << error;
  return mapping;
}
constexpr const char* kFtdiById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

// The list the dialog gets in place of the system's: one UART, one FTDI chip with a by-id link and
// a serial number, one CH340 with neither. The order fixes the drop-down indexes 1, 2 and 3, since
// 0 is the standard port.
std::vector<SerialDevice> Devices() {
  SerialDevice uart;
  uart.name = "ttyS0";
  uart.path = "/dev/ttyS0";
  uart.io_port = "0x3F8";
  SerialDevice ftdi;
  ftdi.name = "ttyUSB0";
  ftdi.path = "/dev/ttyUSB0";
  ftdi.kind = SerialDeviceKind::kUsbSerial;
  ftdi.by_id = kFtdiById;
  ftdi.vendor_id = 0x0403;
  ftdi.product_id = 0x6001;
  ftdi.serial_number = "A50285BI";
  ftdi.manufacturer = "FTDI";
  ftdi.product = "FT232R USB UART";
  ftdi.can_bit_bang = true;
  SerialDevice ch340;
  ch340.name = "ttyUSB1";
  ch340.path = "/dev/ttyUSB1";
  ch340.kind = SerialDeviceKind::kUsbSerial;
  ch340.vendor_id = 0x1a86;
  ch340.product_id = 0x7523;
  ch340.product = "USB Serial";
  return {uart, ftdi, ch340};
}

// Leaves out the device list or the config path on request, so a test can reach the refusals. The
// orventa folder is not created here; a test that needs a file beforehand makes it.
struct DevicesRig {
  explicit DevicesRig(bool with_list = true, bool with_folder = true)
      : rig([&] {
          testing::RigOptions options;
          if (with_folder) options.devices.config_path = dir.File("orventa/ports.conf");
          if (with_list) options.devices.list_devices = Devices;
          return options;
        }()) {
    rig.OpenMainWindow();
  }
  std::string ConfigPath() const { return dir.File("orventa/ports.conf"); }

  testing::TempDir dir;  // before the rig, which reads the path from it
  testing::Rig rig;
};

// What a drop-down shows for Devices(): the by-id link where there is one, else the path, then two
// spaces and the details. The CH340 has no manufacturer or serial number, so those parts are
// missing.
const std::vector<std::string> kItems = {
    "standard port",
    "/dev/ttyS0  UART at 0x3F8",
    std::string(kFtdiById) + "  FTDI FT232R USB UART, 0403:6001, A50285BI, bit-bang",
    "/dev/ttyUSB1  USB Serial, 1a86:7523",
};

TEST(DevicesDialog, ShowsTheMappingAndSavesTheChoices) {
  DevicesRig d;
  std::filesystem::create_directories(d.dir.File("orventa"));
  // COM5 names a device that Devices() does not list, which gives the drop-downs a fifth entry at
  // index 4.
  testing::WriteBytes(d.ConfigPath(), std::string("COM3=") + kFtdiById + "\nCOM5=/dev/ttyUSB7\n");
  bool ran = false;
  d.rig.desktop().QueueDialogScript(kDevicesDialogTemplate, [&](ui::HeadlessWindow& dialog) {
    ran = true;
    std::vector<std::string> items = kItems;
    items.push_back("/dev/ttyUSB7  (saved; not listed now)");
    // Relies on the eight combo ids being consecutive.
    for (int combo = kDeviceCom1Combo; combo <= kDeviceCom8Combo; ++combo) {
      EXPECT_EQ(dialog.ComboItems(combo), items) << combo;
    }
    // One index per COM name: COM3 is on 2, the FTDI chip, and COM5 on 4, the saved device; the
    // others have no mapping and show 0.
    const std::vector<int> selected = {0, 0, 2, 0, 4, 0, 0, 0};
    for (int n = 0; n < 8; ++n) EXPECT_EQ(dialog.ComboSelection(kDeviceCom1Combo + n), selected[n]);
    EXPECT_EQ(dialog.Text(kDevicesFileLabel), d.ConfigPath());

    ASSERT_TRUE(dialog.PickCombo(kDeviceCom1Combo, 3));      // the CH340
    ASSERT_TRUE(dialog.PickCombo(kDeviceCom1Combo + 2, 0));  // COM3 back to its standard port
    ASSERT_TRUE(dialog.Click(kDevicesSaveButton));
    EXPECT_TRUE(dialog.ended());
  });
  // The queued script runs inside this call; ran proves that it did.
  ASSERT_TRUE(d.rig.main().ChooseMenu(kDevicesItem));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(d.rig.desktop().MessageBoxes().empty());
  // The device that is not there now stays mapped.
  EXPECT_EQ(Saved(d.ConfigPath()), (Mapping{{"COM1", "/dev/ttyUSB1"}, {"COM5", "/dev/ttyUSB7"}}));
  EXPECT_TRUE(d.rig.controller().log().empty());
}

TEST(DevicesDialog, CancelWritesNothing) {
  DevicesRig d;
  d.rig.desktop().QueueDialogScript(kDevicesDialogTemplate, [](ui::HeadlessWindow& dialog) {
    EXPECT_EQ(dialog.ComboItems(kDeviceCom1Combo), kItems);
    ASSERT_TRUE(dialog.PickCombo(kDeviceCom1Combo, 1));
    ASSERT_TRUE(dialog.Click(kDevicesCancelButton));
  });
  ASSERT_TRUE(d.rig.main().ChooseMenu(kDevicesItem));
  EXPECT_FALSE(std::filesystem::exists(d.ConfigPath()));
}

TEST(DevicesDialog, ABrokenMappingIsShownAndReplacedOnSave) {
  DevicesRig d;
  std::filesystem::create_directories(d.dir.File("orventa"));
  // No equals sign, so the file does not parse: COM1 falls back to the standard port, and one box
  // names the file.
  testing::WriteBytes(d.ConfigPath(), "COM1 /dev/ttyUSB0\n");
  d.rig.desktop().QueueDialogScript(kDevicesDialogTemplate, [](ui::HeadlessWindow& dialog) {
    EXPECT_EQ(dialog.ComboSelection(kDeviceCom1Combo), 0);
    ASSERT_TRUE(dialog.PickCombo(kDeviceCom1Combo + 1, 1));
    ASSERT_TRUE(dialog.Click(kDevicesSaveButton));
  });
  ASSERT_TRUE(d.rig.main().ChooseMenu(kDevicesItem));
  const std::vector<ui::DesktopEvent> boxes = d.rig.desktop().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_NE(boxes[0].text.find(d.ConfigPath()), std::string::npos) << boxes[0].text;
  // Save wrote a fresh mapping: COM2 on item 1, the UART, and nothing of the broken COM1 line.
  EXPECT_EQ(Saved(d.ConfigPath()), (Mapping{{"COM2", "/dev/ttyS0"}}));
}

TEST(DevicesDialog, SaysWhyWhereItCannotWork) {
  struct Case {
    bool list;
    bool folder;
    const char* text;
  };
  const Case cases[] = {
      {false, true, "The serial devices cannot be listed on this system."},
      {true, false,
       "There is no folder for the device mapping: set HOME or XDG_CONFIG_HOME (APPDATA on "
       "Windows)."},
  };
  for (const Case& c : cases) {
    DevicesRig d(c.list, c.folder);
    ASSERT_TRUE(d.rig.main().ChooseMenu(kDevicesItem));
    const std::vector<ui::DesktopEvent> boxes = d.rig.desktop().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    // The single entry is the message box; an opened dialog would have added a modal event.
    EXPECT_EQ(d.rig.desktop().transcript().size(), 1u) << "no dialog";
  }
}

}  // namespace
}  // namespace orv
