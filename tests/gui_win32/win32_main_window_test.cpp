// The program's main window on the Win32 layer against the emulator, driven
// from a thread of its own as a user would: clicks, read-back fields and the
// message boxes it shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <tuple>

#include "firmware/update_packer.h"
#include "gui_win32/windows_api.h"
#include "platform/port_mapping_hint.h"
#include "platform/win32_serial_port.h"
#include "resources/control_ids.h"
#include "resources/main_window.h"
#include "support/rig.h"
#include "win32_rig.h"

namespace orv {
namespace {

using resources::ControlKind;
using testing::ClickAndWait;
using testing::ItemTextOf;
using testing::Win32Rig;

// What a user sees of a control: text, check mark, enabled, combo position.
using Seen = std::tuple<std::string, bool, bool, int>;

std::map<int, Seen> SeenInWin32(HWND dialog) {
  std::map<int, Seen> seen;
  for (const resources::Control& control : resources::MainWindowTemplate().controls) {
    if (control.id == resources::kStatic) continue;
    HWND item = GetDlgItem(dialog, control.id);
    const bool checkable =
        control.kind == ControlKind::kCheckBox || control.kind == ControlKind::kRadioButton;
    const int selection = control.kind == ControlKind::kComboBox
                              ? static_cast<int>(SendMessageW(item, CB_GETCURSEL, 0, 0))
                              : ui::kNoSelection;
    seen[control.id] = {ItemTextOf(dialog, control.id),
                        checkable && SendMessageW(item, BM_GETCHECK, 0, 0) == BST_CHECKED,
                        IsWindowEnabled(item) != FALSE, selection};
  }
  return seen;
}

std::map<int, Seen> SeenInHeadless(const ui::HeadlessWindow& window) {
  std::map<int, Seen> seen;
  for (const resources::Control& control : resources::MainWindowTemplate().controls) {
    if (control.id == resources::kStatic) continue;
    seen[control.id] = {window.Text(control.id), window.IsItemChecked(control.id),
                        window.IsItemEnabled(control.id), window.ComboSelection(control.id)};
  }
  return seen;
}

TEST(MainWindow, ReadFillsTheFieldsAsTheHeadlessWindowDoesWithTheSameWire) {
  testing::Rig headless;
  headless.OpenMainWindow();
  ASSERT_TRUE(headless.main().Click(res::kReadButton));

  Win32Rig rig;
  std::map<int, Seen> after_read;
  const int result = rig.RunMainWindow([&](HWND main) {
    ASSERT_TRUE(ClickAndWait(main, res::kReadButton));
    after_read = SeenInWin32(main);
    if (const char* dir = std::getenv("ORVENTA_SCREENSHOT_DIR")) {
      EXPECT_TRUE(testing::SaveWindowPicture(main, std::string(dir) + "/main-window-win32.bmp"));
    }
    ASSERT_TRUE(ClickAndWait(main, res::kEndButton));
  });

  EXPECT_EQ(result, 1);
  EXPECT_EQ(after_read, SeenInHeadless(headless.main()));
  EXPECT_FALSE(std::get<0>(after_read[res::kVersionField]).empty());
  EXPECT_TRUE(std::get<2>(after_read[res::kWriteButton]));
  EXPECT_EQ(rig.machine().controller().log(), headless.controller().log());
  EXPECT_TRUE(rig.boxes().boxes().empty());
  // End stored the port.
  EXPECT_EQ(testing::ReadBytes(rig.dir().File("dediriv.cfg")).substr(0, 4), "COM1");
}

TEST(MainWindow, AFailedReadShowsTheBoxTheHeadlessWindowShows) {
  testing::RigOptions options;
  options.setup_port = "COM3";  // no adapter there
  testing::Rig headless(options);
  headless.OpenMainWindow();
  headless.main().Click(res::kReadButton);
  ASSERT_EQ(headless.desktop().MessageBoxes().size(), 1u);

  Win32Rig rig("COM3");
  std::map<int, Seen> after_read;
  rig.RunMainWindow([&](HWND main) {
    ASSERT_TRUE(ClickAndWait(main, res::kReadButton));
    after_read = SeenInWin32(main);
    ASSERT_TRUE(ClickAndWait(main, res::kEndButton));
  });

  ASSERT_EQ(rig.boxes().boxes().size(), 1u);
  const testing::MessageBoxWatcher::Box& box = rig.boxes().boxes()[0];
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.text, headless.desktop().MessageBoxes()[0].text);
  // The port's failure comes in a box of its own, owned by no window.
  EXPECT_EQ(headless.desktop().MessageBoxes()[0].owner, 0);
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_FALSE(box.others_enabled);
  EXPECT_EQ(after_read, SeenInHeadless(headless.main()));
  EXPECT_FALSE(std::get<2>(after_read[res::kStatusField])) << "the StatusField stays enabled";
}

TEST(MainWindow, TheCloseBoxEndsThroughEndWhichStoresThePort) {
  Win32Rig rig;
  HWND main_window = nullptr;
  const int result = rig.RunMainWindow([&](HWND main) {
    main_window = main;
    // COM3 has no adapter: the port change is reported, and the choice kept.
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(res::kPortCom1Item + 2, 0), 0);
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(rig.boxes().boxes().size(), 1u);
  EXPECT_EQ(rig.boxes().boxes()[0].caption, "Error");
  EXPECT_EQ(rig.boxes().boxes()[0].owner, main_window) << "ReportFailure's box";
  EXPECT_EQ(testing::ReadBytes(rig.dir().File("dediriv.cfg")).substr(0, 4), "COM3");
}

// Why a port failed or a controller did not answer stands under the
// message, as in the Linux window: what the system said of COM3 (a Windows
// that has none: wine here) and what the link saw.
TEST(MainWindow, AFailureSaysWhyUnderItsMessage) {
  platform::Win32SerialPorts ports({}, {}, platform::WindowPortMappingHint());
  {
    Win32Rig rig("COM3", {}, sim::TimeBase::kVirtual, &ports);
    rig.RunMainWindow([&](HWND main) {
      ASSERT_TRUE(ClickAndWait(main, res::kReadButton));
      ASSERT_TRUE(ClickAndWait(main, res::kEndButton));
    });
    ASSERT_EQ(rig.boxes().boxes().size(), 1u);
    const std::string& text = rig.boxes().boxes()[0].text;
    EXPECT_EQ(text.rfind("COM-Init-Error!\n", 0), 0u) << text;
    for (const char* said : {"COM3 does not exist", "choose it for COM3 in Port > Devices..."}) {
      EXPECT_NE(text.find(said), std::string::npos) << said << " in: " << text;
    }
  }
  Win32Rig rig;
  rig.machine().controller().faults().data_stuck_at = 0;
  rig.RunMainWindow([&](HWND main) {
    ASSERT_TRUE(ClickAndWait(main, res::kReadButton));
    ASSERT_TRUE(ClickAndWait(main, res::kEndButton));
  });
  ASSERT_EQ(rig.boxes().boxes().size(), 1u);
  EXPECT_EQ(rig.boxes().boxes()[0].caption, "ERROR!");
  const std::string& text = rig.boxes().boxes()[0].text;
  EXPECT_EQ(text.rfind("no connection!\n", 0), 0u) << text;
  EXPECT_NE(text.find("stayed low"), std::string::npos) << text;
}

// The file chooser has no owner (under wine an owner keeps the chooser's
// picture until the command ends), but it opens over the window, not in a
// corner of the screen.
TEST(MainWindow, TheFileChooserOpensOverTheWindow) {
  Win32Rig rig;
  RECT main_frame{};
  rig.RunMainWindow([&](HWND main) {
    GetWindowRect(main, &main_frame);
    rig.boxes().QueueAnswer(IDCANCEL);
    DWORD_PTR reply = 0;
    SendMessageTimeoutW(main, WM_COMMAND, MAKEWPARAM(res::kOpenUpdateFileItem, 0), 0, SMTO_NORMAL,
                        60000, &reply);
    ASSERT_TRUE(ClickAndWait(main, res::kEndButton));
  });
  ASSERT_EQ(rig.boxes().boxes().size(), 1u);
  const RECT& chooser = rig.boxes().boxes()[0].frame;
  EXPECT_EQ(rig.boxes().boxes()[0].owner, nullptr);
  const POINT middle{(chooser.left + chooser.right) / 2, (chooser.top + chooser.bottom) / 2};
  const POINT main_middle{(main_frame.left + main_frame.right) / 2,
                          (main_frame.top + main_frame.bottom) / 2};
  // (The chooser may settle its size after it was placed.)
  constexpr int kNear = 16;
  EXPECT_LE(std::abs(middle.x - main_middle.x), kNear);
  EXPECT_LE(std::abs(middle.y - main_middle.y), kNear);
}

// While an update runs, the busy cursor shows over the window and the
// screen shows the window as it painted it: no blank or stale parts.
TEST(MainWindow, AnUpdateShowsTheBusyCursorAndKeepsTheWindowPainted) {
  constexpr int kImageBytes = 4096;
  firmware::FirmwareImage image;
  for (int i = 0; i < kImageBytes; ++i) {
    image.bytes[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(i * 37 + 5);
  }
  Win32Rig rig;
  const std::string file = rig.dir().File(firmware::UpdateFileName('V', 0x2005, 0x2105));
  testing::WriteBytes(file, firmware::PackScrambled(image, 0x21));
  testing::CommandWatch watch;
  rig.RunMainWindow([&](HWND main) {
    rig.boxes().QueueFileName(file);
    watch = testing::WatchCommand(main, res::kOpenUpdateFileItem, res::kStatusField, 50);
    ASSERT_TRUE(ClickAndWait(main, res::kEndButton));
  });
  ASSERT_TRUE(watch.ended);
  EXPECT_EQ(rig.machine().controller().boot_loader().flash()[kImageBytes - 1],
            image.bytes.at(kImageBytes - 1));
  EXPECT_GE(watch.samples, 5);
  EXPECT_EQ(watch.busy_cursor, watch.samples);
  EXPECT_EQ(watch.unpainted, 0);
}

}  // namespace
}  // namespace orv
