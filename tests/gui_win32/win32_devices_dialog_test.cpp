// Port > Devices... in the Win32 window: the Ports class as SetupAPI lists
// it (canned), a drop-down per COM name, and Save keeping the picks in the
// mapping file, which every program then reads.
#include <gtest/gtest.h>

#include "gui_win32/wide_text.h"
#include "gui_win32/windows_api.h"
#include "platform/port_config.h"
#include "platform/serial_devices.h"
#include "resources/control_ids.h"
#include "support/canned_ports.h"
#include "win32_rig.h"

namespace orv {
namespace {

// Limits two separate waits, for the dialog to come up and for it to close after Save. Both count
// 20 ms sleeps instead of reading a clock, so 10000 / 20 gives up to 500 polls and the real wait
// can be somewhat longer.
constexpr DWORD kDialogUpTimeoutMs = 10'000;

std::vector<platform::SerialDevice> CannedDevices() {
  platform::SysfsRoots roots;
  roots.ports_class = testing::CannedPortsClass;
  return platform::ListSerialDevices(roots);
}

// The Devices dialog once it is up over `main`, or nullptr.
HWND WaitForDevicesDialog(HWND main) {
  for (DWORD waited = 0; waited < kDialogUpTimeoutMs; waited += 20) {
    HWND found = nullptr;
    // Only top-level windows of the thread that owns `main` are searched, so an equally titled
    // window of another thread cannot match. The callback captures nothing, as a Win32 callback
    // requires, and hands its result back through the LPARAM.
    EnumThreadWindows(
        GetWindowThreadProcessId(main, nullptr),
        [](HWND window, LPARAM out) {
          if (testing::WindowTextOf(window) != "Devices") return TRUE;
          *reinterpret_cast<HWND*>(out) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    // A window exists before it is shown, so one that is found but still hidden is polled again.
    if (found != nullptr && IsWindowVisible(found)) return found;
    Sleep(20);
  }
  return nullptr;
}

std::vector<std::string> ComboItems(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  std::vector<std::string> items;
  const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // CB_GETLBTEXTLEN leaves out the terminating null that CB_GETLBTEXT writes, hence the extra
    // character. The length may also exceed the real text, so the string is cut at its first null
    // afterwards.
    std::wstring item(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1,
                      L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(item.data()));
    item.resize(item.find(L'\0'));
    items.push_back(gui_win32::Narrow(item));
  }
  return items;
}

// As a user picks an item: the selection, then the combo's notification.
void Pick(HWND dialog, int id, int item) {
  HWND combo = GetDlgItem(dialog, id);
  // CB_SETCURSEL sends the parent no CBN_SELCHANGE, so without the message that follows the dialog
  // would not hear of the pick.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

TEST(Win32DevicesDialog, ListsThePortsClassAndSavesThePickedComPorts) {
  testing::TempDir config;
  const std::string path = config.File("orventa\\ports.conf");
  testing::Win32Rig rig("COM1", {path, CannedDevices});
  std::vector<std::string> listed;
  bool saved = false;
  rig.RunMainWindow([&](HWND main) {
    // Posted, not sent: the command runs a modal dialog, and a sent message would hold this thread
    // until that dialog had closed.
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(res::kDevicesItem, 0), 0);
    HWND dialog = WaitForDevicesDialog(main);
    // A failed ASSERT leaves only this lambda. RunMainWindow then sees the failure and closes the
    // main window.
    ASSERT_NE(dialog, nullptr) << "no Devices dialog";
    listed = ComboItems(dialog, res::kDeviceCom1Combo);
    Pick(dialog, res::kDeviceCom1Combo, 4);      // the CH340 on COM12
    // The drop-downs have consecutive ids, so + 1 is the one for COM2. Items count from 0, which
    // is "standard port".
    Pick(dialog, res::kDeviceCom1Combo + 1, 2);  // the FTDI cable on COM5
    SendMessageW(GetDlgItem(dialog, res::kDevicesSaveButton), BM_CLICK, 0, 0);
    for (DWORD waited = 0; IsWindow(dialog) && waited < kDialogUpTimeoutMs; waited += 20) Sleep(20);
    saved = !IsWindow(dialog);
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(res::kOkCommand, 0), 0);
  });
  // Read only after RunMainWindow has joined the driver thread, so `listed` and `saved` need no
  // lock.
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "standard port",
                        "COM1  Communications Port (COM1)",
                        "COM5  USB Serial Port (COM5), 0403:6001, A50285BI, bit-bang",
                        "COM7  USB Serial Device (COM7), 2341:0043, 75833353035351E0E1A1",
                        "COM12  USB-SERIAL CH340 (COM12), 1a86:7523",
                    }));
  EXPECT_TRUE(saved);
  EXPECT_TRUE(rig.boxes().boxes().empty());
  std::map<std::string, std::string> mapping;
  std::string error;
  ASSERT_TRUE(platform::ReadPortConfig(path, &mapping, &error)) << error;
  EXPECT_EQ(mapping, (std::map<std::string, std::string>{{"COM1", "COM12"}, {"COM2", "COM5"}}));
}

}  // namespace
}  // namespace orv
