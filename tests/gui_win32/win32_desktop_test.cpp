// The Win32 desktop services: message boxes, the file chooser and the
// paint-only pump.
#include "gui_win32/win32_desktop.h"

#include <gtest/gtest.h>

#include <optional>

#include "gui_win32/wide_text.h"
#include "gui_win32/windows_api.h"
#include "resources/control_ids.h"
#include "resources/main_window.h"
#include "support/temp_dir.h"
#include "win32_rig.h"

namespace orv {
namespace {

using gui_win32::Win32Desktop;
using testing::MessageBoxWatcher;

// Takes the handles at the moment of the call. The watchers get it wrapped in a lambda and ask
// again each time, because the list changes as dialogs open and end.
std::vector<HWND> RunningWindows(const Win32Desktop& desktop) {
  std::vector<HWND> windows;
  for (gui_win32::Win32Window* window : desktop.running()) windows.push_back(window->hwnd());
  return windows;
}

// One box and the button pressed in it. The name becomes part of the test's name, where GoogleTest
// allows only letters and digits; pressed is a Win32 button id such as IDOK.
struct AnswerCase {
  const char* name;
  ui::Buttons buttons;
  int pressed;
  ui::Answer expected;
  std::vector<std::string> shown_buttons;
};

class MessageBoxAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(MessageBoxAnswers, ShowCaptionAndTextAndReturnTheButtonPressed) {
  const AnswerCase& c = GetParam();
  Win32Desktop desktop;
  MessageBoxWatcher watcher([&] { return RunningWindows(desktop); });
  // Queued before the call, because MessageBox() returns only once the box has been answered.
  watcher.QueueAnswer(c.pressed);
  const std::string text = "Update the firmware now?\nAll settings stay as they are.";
  EXPECT_EQ(desktop.MessageBox(nullptr, text, "Warning:", c.buttons), c.expected);
  ASSERT_EQ(watcher.boxes().size(), 1u);
  const MessageBoxWatcher::Box& box = watcher.boxes()[0];
  EXPECT_EQ(box.caption, "Warning:");
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(box.buttons, c.shown_buttons);
  EXPECT_TRUE(box.text_fits);
}

// The longest texts the program shows: nothing of them is cut off (wine
// needs its own fonts for that: fonts-wine).
TEST(MessageBoxText, ALongDetailFitsTheBox) {
  Win32Desktop desktop;
  MessageBoxWatcher watcher([&] { return RunningWindows(desktop); });
  const std::string detail =
      "The adapter on COM1 (\\\\.\\COM1) answers: DSR follows DTR. But after a restart through "
      "the reset line the controller sent nothing back: its data line to the PC (CTS) stayed low "
      "through the handshake (0x00 where a controller in setup mode sends 0x4F). Is the "
      "controller connected to the adapter and powered (its battery plugged in)? Then try again.";
  desktop.DetailedMessageBox(nullptr, "no connection!", "ERROR!", detail);
  ASSERT_EQ(watcher.boxes().size(), 1u);
  EXPECT_TRUE(watcher.boxes()[0].text_fits) << watcher.boxes()[0].text;
  // The box also holds the short message, so the detail is searched for within the text instead of
  // compared with all of it.
  EXPECT_NE(watcher.boxes()[0].text.find(detail), std::string::npos);
}

// The close box and the menus' check marks and arrows are glyphs of this
// font; without it wine draws them as letters.
TEST(MessageBoxText, WineHasTheFontOfItsFrameGlyphs) {
  // CreateFontW() succeeds even when the font is not installed; Windows then picks a similar one
  // as soon as it is selected. Only the face name read back from the device context tells which
  // font is in use.
  HFONT font =
      CreateFontW(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Marlett");
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  // A font must not be deleted while it is selected in a device context, so the old one goes back
  // first.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  EXPECT_EQ(gui_win32::Narrow(face), "Marlett") << "install fonts-wine (scripts/packages.sh)";
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxAnswers,
    ::testing::Values(
        AnswerCase{"OkBox", ui::Buttons::kOk, IDOK, ui::Answer::kOk, {"OK"}},
        AnswerCase{"OkPressed", ui::Buttons::kOkCancel, IDOK, ui::Answer::kOk, {"OK", "Cancel"}},
        AnswerCase{"CancelPressed",
                   ui::Buttons::kOkCancel,
                   IDCANCEL,
                   ui::Answer::kCancel,
                   {"OK", "Cancel"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Shows one box owned by the window and one owned by none, then ends.
class TwoBoxes final : public ui::DialogHandler {
 public:
  explicit TwoBoxes(Win32Desktop& desktop) : desktop_(desktop) {}
  void OnInit(ui::Window& window) override {
    // Posted rather than called, so that the boxes open from the dialog's message loop after
    // OnInit() has returned. The 0 in the high word is the notification code of a menu choice or
    // button click.
    PostMessageW(dynamic_cast<gui_win32::Win32Window&>(window).hwnd(), WM_COMMAND,
                 MAKEWPARAM(res::kAboutItem, 0), 0);
  }
  // The id is ignored, as the posted command is the one this handler waits for.
  void OnCommand(ui::Window& window, int) override {
    desktop_.MessageBox(&window, "owned", "Error", ui::Buttons::kOk);
    desktop_.MessageBox(nullptr, "free", "Info:", ui::Buttons::kOk);
    window.End(1);
  }

 private:
  Win32Desktop& desktop_;
};

TEST(MessageBoxOwner, OwnedByTheWindowOrByNoneAndModalToTheProgramEitherWay) {
  Win32Desktop desktop;
  HWND main = nullptr;
  MessageBoxWatcher watcher([&] {
    std::vector<HWND> windows = RunningWindows(desktop);
    // The main window exists only while RunModal() runs, so its handle is kept when the watcher
    // asks for the windows. Afterwards the list is empty.
    if (!windows.empty()) main = windows.front();
    return windows;
  });
  TwoBoxes handler(desktop);
  desktop.RunModal(resources::MainWindowTemplate(), nullptr, handler);
  ASSERT_EQ(watcher.boxes().size(), 2u);
  EXPECT_EQ(watcher.boxes()[0].owner, main);
  EXPECT_EQ(watcher.boxes()[1].owner, nullptr);
  for (const MessageBoxWatcher::Box& box : watcher.boxes()) {
    // Windows disables only the owner of a message box. For the box without an owner, the desktop
    // has to see to it that the main window takes no input.
    EXPECT_FALSE(box.others_enabled) << box.caption;
  }
}

TEST(FileChooser, OpensWithTitleAndFilterAndReturnsNothingWhenCancelled) {
  Win32Desktop desktop;
  MessageBoxWatcher watcher([&] { return RunningWindows(desktop); });
  watcher.QueueAnswer(IDCANCEL);
  EXPECT_EQ(desktop.ChooseFile("Open a File", "*.upd"), std::nullopt);
  ASSERT_EQ(watcher.boxes().size(), 1u);
  EXPECT_EQ(watcher.boxes()[0].caption, "Open a File");
  EXPECT_EQ(watcher.boxes()[0].owner, nullptr);
  EXPECT_EQ(watcher.boxes()[0].file_types, (std::vector<std::string>{"*.upd"}));
}

// In UTF-8, whatever letters its name holds.
TEST(FileChooser, ReturnsTheChosenPath) {
  // The second name starts with a letter outside ASCII, so it comes back right only if the path is
  // converted between UTF-8 and the wide characters of Windows in both directions.
  for (const char* name : {"motor.upd", "Über Motor.upd"}) {
    SCOPED_TRACE(name);
    testing::TempDir dir;
    const std::string file = dir.File(name);
    testing::WriteBytes(file, "0000:00\n");
    Win32Desktop desktop;
    MessageBoxWatcher watcher([&] { return RunningWindows(desktop); });
    watcher.QueueFileName(file);
    const std::optional<std::string> chosen = desktop.ChooseFile("Open a File", "*.upd");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, file);
    // Reading the file through the returned path shows that it can be opened, not just that the
    // strings are equal.
    EXPECT_EQ(testing::ReadBytes(*chosen), "0000:00\n");
  }
}

TEST(FileChooser, ListsEachPatternAndSavingAddsTheFirstOnesExtension) {
  testing::TempDir dir;
  Win32Desktop desktop;
  MessageBoxWatcher watcher([&] { return RunningWindows(desktop); });
  // The name has no extension, so the ".json" in the result can only come from the pattern.
  watcher.QueueFileName(dir.File("backup"));
  const std::optional<std::string> saved = desktop.ChooseSaveFile("Save Settings As", "*.json");
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, dir.File("backup.json"));
  watcher.QueueAnswer(IDCANCEL);
  // Two semicolons separate the patterns, and each becomes a file type of its own in the dialog.
  EXPECT_EQ(desktop.ChooseFile("Load Settings", "*.json;;*"), std::nullopt);
  ASSERT_EQ(watcher.boxes().size(), 2u);
  EXPECT_EQ(watcher.boxes()[0].file_types, (std::vector<std::string>{"*.json"}));
  EXPECT_EQ(watcher.boxes()[1].file_types, (std::vector<std::string>{"*.json", "*"}));
}

TEST(KeepPainting, PaintsAndDropsInputAndCloseButKeepsOtherMessages) {
  Win32Desktop desktop;
  HWND window = CreateWindowExW(0, L"STATIC", L"painted", WS_POPUP | WS_VISIBLE, 0, 0, 100, 40,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  // Gets the first paint done, so that the only one pending later is that of InvalidateRect().
  UpdateWindow(window);
  // Messages from WM_APP up are left to programs, so Windows itself does not send this one.
  constexpr UINT kOther = WM_APP + 5;
  const UINT dropped[] = {WM_KEYDOWN,       WM_CHAR,  WM_LBUTTONDOWN, WM_LBUTTONUP,
                          WM_NCLBUTTONDOWN, WM_CLOSE, WM_SYSCOMMAND};
  // Posting only queues the messages; nothing handles them before KeepPainting() runs.
  for (UINT message : dropped) PostMessageW(window, message, 0, 0);
  PostMessageW(window, kOther, 0, 0);
  InvalidateRect(window, nullptr, TRUE);

  desktop.KeepPainting();

  MSG message;
  for (UINT input : dropped) {
    // Equal lower and upper bounds make PeekMessageW() look for this one message. A hit means that
    // it was left for the next message loop, where it would act late.
    EXPECT_FALSE(PeekMessageW(&message, window, input, input, PM_REMOVE)) << std::hex << input;
  }
  // The message must still be in the queue, left for the loop that normally handles it.
  EXPECT_TRUE(PeekMessageW(&message, window, kOther, kOther, PM_REMOVE));
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << "still waits for its paint";
  // An empty queue does not tell a dropped message from a delivered one. For WM_CLOSE this does:
  // the default handling would have destroyed the window.
  EXPECT_TRUE(IsWindow(window)) << "closed by a dropped WM_CLOSE";
  DestroyWindow(window);
}

}  // namespace
}  // namespace orv
