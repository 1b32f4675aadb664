// The Win32 windows as built from the templates, and what they do with
// clicks, typing and the program's calls.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "gui_win32/wide_text.h"
#include "gui_win32/win32_desktop.h"
#include "gui_win32/windows_api.h"
#include "resources/control_ids.h"
#include "resources/devices_dialog.h"
#include "resources/lock_dialog.h"
#include "resources/log_dialog.h"
#include "resources/main_window.h"
#include "resources/rpm_dialog.h"
#include "win32_rig.h"

namespace orv {
namespace {

using gui_win32::Win32Window;
using resources::ControlKind;
using testing::ClassOf;
using testing::WindowTextOf;

// Runs `at_init` when the window is built, then ends it.
class InspectAtInit final : public ui::DialogHandler {
 public:
  explicit InspectAtInit(std::function<void(Win32Window&)> at_init)
      : at_init_(std::move(at_init)) {}
  // An ASSERT_* that fails in `at_init_` returns from that function only, so End still runs and
  // the modal loop cannot be left waiting. The 1 given to End comes back from RunModal, where the
  // tests check it. The cast to a reference throws if the window is of another kind.
  void OnInit(ui::Window& window) override {
    at_init_(dynamic_cast<Win32Window&>(window));
    window.End(1);
  }
  // The checks may change controls and so cause commands; this handler ignores them.
  void OnCommand(ui::Window&, int) override {}

 private:
  std::function<void(Win32Window&)> at_init_;
};

// The look a control must have once Windows has created it. A negative `button_type` means that
// this table sets no button style to compare.
struct KindFacts {
  const char* window_class;
  LONG button_type;  // BS_* for buttons, -1 for the others
};

// Push and radio buttons hold -1 although they are buttons: their style depends on the single
// control, and ButtonType decides it before it would read this table. A new control kind needs a
// row here, or `at` throws.
const std::map<ControlKind, KindFacts> kKindFacts{
    {ControlKind::kGroupBox, {"Button", BS_GROUPBOX}},
    {ControlKind::kLabel, {"Static", -1}},
    {ControlKind::kEdit, {"Edit", -1}},
    {ControlKind::kPushButton, {"Button", -1}},
    {ControlKind::kCheckBox, {"Button", BS_AUTOCHECKBOX}},
    {ControlKind::kRadioButton, {"Button", -1}},
    {ControlKind::kComboBox, {"ComboBox", -1}},
    {ControlKind::kBitmap, {"Static", -1}},
};

// The expected BS_* style, or -1 for a control that is no button. A radio button in a group
// (`radio_group` above 0) is the automatic kind, which Windows checks and keeps exclusive; one
// outside a group is the plain kind, which stays as it is until the program checks it.
LONG ButtonType(const resources::Control& control) {
  switch (control.kind) {
    case ControlKind::kPushButton:
      return (control.flags & resources::kDefaultButton) != 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    case ControlKind::kRadioButton:
      return control.radio_group > 0 ? BS_AUTORADIOBUTTON : BS_RADIOBUTTON;
    default:
      return kKindFacts.at(control.kind).button_type;
  }
}

// The control's frame in the dialog's client coordinates, the ones template places turn into. The
// null window stands for the screen, and the count of 2 has the RECT converted as its two corner
// points.
RECT InDialog(HWND dialog, HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The parameter is the function that returns a template, not the template itself, hence the double
// call `GetParam()()` in the tests.
class TemplateBuild : public ::testing::TestWithParam<const resources::DialogTemplate& (*)()> {};

TEST_P(TemplateBuild, EveryControlHasItsKindPlaceStateAndCaption) {
  const resources::DialogTemplate& dialog = GetParam()();
  gui_win32::Win32Desktop desktop;
  // Set inside the callback and checked after RunModal: without it, a window that never reached
  // OnInit would skip each check and still look like a pass.
  bool inspected = false;
  InspectAtInit inspect([&](Win32Window& window) {
    inspected = true;
    HWND hwnd = window.hwnd();
    EXPECT_EQ(WindowTextOf(hwnd), dialog.caption);
    // The program's icon (this test program has the window program's).
    EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);

    RECT wanted{0, 0, dialog.width, dialog.height};
    // Template sizes are in dialog units, which depend on the dialog's font; this turns them into
    // pixels for the font the window really has, so no pixel size is fixed here.
    MapDialogRect(hwnd, &wanted);
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, wanted.right);
    EXPECT_EQ(client.bottom, wanted.bottom);

    LOGFONTW font{};
    // If the dialog had no font of its own, WM_GETFONT would give null, the structure would stay
    // zeroed and the comparison below would fail on an empty name.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof(font), &font);
    EXPECT_EQ(gui_win32::Narrow(font.lfFaceName), dialog.font);

    // The dialog manager creates the controls in template order.
    HWND child = GetWindow(hwnd, GW_CHILD);
    // The loop pairs the template's controls with the child windows one by one, so `child` must
    // move on at the end of each pass. Running out of children stops the checks at once, as the
    // calls below need a valid window.
    for (const resources::Control& control : dialog.controls) {
      ASSERT_NE(child, nullptr) << control.caption;
      SCOPED_TRACE(::testing::Message()
                   << "control " << control.id << " \"" << control.caption << "\"");
      // Controls that share the kStatic id are expected with 0xFFFF as their window's id; the
      // others keep the id of the template.
      EXPECT_EQ(GetDlgCtrlID(child), control.id == resources::kStatic ? 0xFFFF : control.id);
      EXPECT_EQ(ClassOf(child), kKindFacts.at(control.kind).window_class);
      const LONG style = GetWindowLongW(child, GWL_STYLE);
      // A label gives -1 here and is skipped; its low style bits have another meaning than a
      // button's.
      if (ButtonType(control) >= 0) {
        EXPECT_EQ(style & BS_TYPEMASK, ButtonType(control));
      }
      if (control.kind == ControlKind::kEdit) {
        EXPECT_EQ((style & ES_READONLY) != 0, (control.flags & resources::kReadOnly) != 0);
        EXPECT_EQ((style & ES_NUMBER) != 0, (control.flags & resources::kDigitsOnly) != 0);
      }
      if (control.kind == ControlKind::kComboBox) {
        // The low two bits are one number, not two flags: 1 is simple, 2 drop-down, 3 drop-down
        // list. Testing only the CBS_DROPDOWN bit would let a drop-down list (3) pass as well.
        EXPECT_EQ(style & 3, CBS_DROPDOWN);
        EXPECT_EQ((style & CBS_SORT) != 0, (control.flags & resources::kSorted) != 0);
      }
      EXPECT_EQ(IsWindowEnabled(child) == FALSE, (control.flags & resources::kDisabled) != 0);
      // The style bit is read rather than IsWindowVisible, which also asks whether the parent is
      // visible, and the dialog may not be shown yet during OnInit.
      EXPECT_EQ((style & WS_VISIBLE) == 0, (control.flags & resources::kHidden) != 0);
      if (control.kind != ControlKind::kComboBox && control.kind != ControlKind::kEdit) {
        EXPECT_EQ(WindowTextOf(child), control.caption);
      }

      // The dialog manager converts the place and the size each on its own.
      RECT place{control.rect.x, control.rect.y, control.rect.width, control.rect.height};
      // `right` and `bottom` hold a width and a height here, not edges. With 6 pixels to 4 units,
      // a control at 3 and 3 wide gets a width of 4.5 rounded to 5, while the difference of its
      // converted edges would be 9 - 5 = 4.
      MapDialogRect(hwnd, &place);
      const RECT built = InDialog(hwnd, child);
      EXPECT_EQ(built.left, place.left);
      EXPECT_EQ(built.top, place.top);
      EXPECT_EQ(built.right - built.left, place.right);
      // A combo box's template height includes its dropped-down list.
      if (control.kind != ControlKind::kComboBox) {
        EXPECT_EQ(built.bottom - built.top, place.bottom);
      }
      child = GetWindow(child, GW_HWNDNEXT);
    }
  });
  EXPECT_EQ(desktop.RunModal(dialog, nullptr, inspect), 1);
  EXPECT_TRUE(inspected);
}

// What the font makes of a caption: it must fit its control, beside the
// box of a check box or radio button, inside the frame of a group box.
TEST_P(TemplateBuild, EveryCaptionFitsItsControlInTheDialogsFont) {
  const resources::DialogTemplate& dialog = GetParam()();
  gui_win32::Win32Desktop desktop;
  InspectAtInit inspect([&](Win32Window& window) {
    HWND hwnd = window.hwnd();
    HDC dc = GetDC(hwnd);
    for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      // Needed only to name the control in a failure; those with id 0xFFFF cannot be told apart by
      // id, so they are reported as 0.
      const resources::Control* control = GetDlgCtrlID(child) == 0xFFFF
                                              ? nullptr
                                              : resources::FindControl(dialog, GetDlgCtrlID(child));
      const std::wstring caption = gui_win32::Widen(WindowTextOf(child));
      if (caption.empty() || ClassOf(child) == "Edit" || ClassOf(child) == "ComboBox") continue;
      SCOPED_TRACE(WindowTextOf(child));
      // A fresh device context has the system font selected, which would measure other widths than
      // the control draws. The old font goes back in after each measurement.
      HGDIOBJ old =
          SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
      RECT needed{0, 0, 0, 0};
      // DT_CALCRECT draws nothing and only sets `needed` to the size of the text. DT_HIDEPREFIX
      // keeps the ampersand of a shortcut letter out of the width.
      DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &needed,
                DT_CALCRECT | DT_SINGLELINE | DT_HIDEPREFIX);
      SelectObject(dc, old);
      RECT place{};
      GetClientRect(child, &place);
      int room = place.right;
      const LONG type = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
      // The style bits name a button type only for the class Button, so the class is tested along
      // with them. With an edge of 2 pixels a group box loses 2 * 2 + 8 = 12 of its width; with a
      // check mark 15 wide, a check box or radio button loses 19.
      if (ClassOf(child) == "Button" && type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) {
        // The box and the gap beside it; a group box's frame and its insets.
        room -= type == BS_GROUPBOX ? 2 * GetSystemMetrics(SM_CXEDGE) + 8
                                    : GetSystemMetrics(SM_CXMENUCHECK) + 4;
      }
      EXPECT_LE(needed.right, room) << (control != nullptr ? control->id : 0);
      EXPECT_LE(needed.bottom, place.bottom);
    }
    ReleaseDC(hwnd, dc);
  });
  EXPECT_EQ(desktop.RunModal(dialog, nullptr, inspect), 1);
}

// Each template goes through both tests of the suite; a new dialog is covered by adding its
// function here.
INSTANTIATE_TEST_SUITE_P(Templates, TemplateBuild,
                         ::testing::Values(&resources::MainWindowTemplate,
                                           &resources::LockDialogTemplate,
                                           &resources::LogDialogTemplate,
                                           &resources::RpmDialogTemplate,
                                           &resources::DevicesDialogTemplate));

TEST(MenuBar, HoldsTheMenuDataWithGrayedItemsAndTheBarCommand) {
  const resources::DialogTemplate& dialog = resources::MainWindowTemplate();
  gui_win32::Win32Desktop desktop;
  InspectAtInit inspect([&](Win32Window& window) {
    HMENU bar = GetMenu(window.hwnd());
    ASSERT_NE(bar, nullptr);
    const auto& entries = dialog.menu->entries;
    // The counts must match before the loop, which uses the same index for the menu data and for
    // the real menu.
    ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const UINT at = static_cast<UINT>(i);
      wchar_t title[64] = {};
      GetMenuStringW(bar, at, title, 64, MF_BYPOSITION);
      EXPECT_EQ(gui_win32::Narrow(title), entries[i].title);
      // An entry with a command of its own runs it straight from the bar and has no drop-down to
      // look into.
      if (entries[i].command_id != 0) {
        EXPECT_EQ(GetMenuItemID(bar, static_cast<int>(i)),
                  static_cast<UINT>(entries[i].command_id));
        continue;
      }
      HMENU drop_down = GetSubMenu(bar, static_cast<int>(i));
      ASSERT_NE(drop_down, nullptr) << entries[i].title;
      ASSERT_EQ(GetMenuItemCount(drop_down), static_cast<int>(entries[i].items.size()));
      for (std::size_t k = 0; k < entries[i].items.size(); ++k) {
        const resources::MenuItem& item = entries[i].items[k];
        // Id 0 marks a separator, which can be found by its position only.
        if (item.id == 0) {
          EXPECT_NE(GetMenuState(drop_down, static_cast<UINT>(k), MF_BYPOSITION) & MF_SEPARATOR,
                    0u);
          continue;
        }
        wchar_t text[64] = {};
        GetMenuStringW(drop_down, static_cast<UINT>(item.id), text, 64, MF_BYCOMMAND);
        EXPECT_EQ(gui_win32::Narrow(text), item.text);
        const UINT state = GetMenuState(drop_down, static_cast<UINT>(item.id), MF_BYCOMMAND);
        EXPECT_EQ((state & MF_GRAYED) != 0, item.grayed) << item.text;
      }
    }

    window.CheckMenuItem(res::kPortCom1Item + 2, true);
    // The mark is read back both through the window and from the menu itself, so a state that is
    // merely remembered would not pass.
    EXPECT_TRUE(window.IsMenuItemChecked(res::kPortCom1Item + 2));
    EXPECT_NE(GetMenuState(bar, res::kPortCom1Item + 2, MF_BYCOMMAND) & MF_CHECKED, 0u);
    window.CheckMenuItem(res::kPortCom1Item + 2, false);
    EXPECT_FALSE(window.IsMenuItemChecked(res::kPortCom1Item + 2));
    // The bar's own command carries no check mark.
    window.CheckMenuItem(res::kLogFileItem, true);
    EXPECT_FALSE(window.IsMenuItemChecked(res::kLogFileItem));
    EXPECT_EQ(GetMenuState(bar, res::kLogFileItem, MF_BYCOMMAND) & MF_CHECKED, 0u);
  });
  desktop.RunModal(dialog, nullptr, inspect);
}

TEST(ProgramCalls, CombosEditsAndMissingIdsBehaveAsInEveryWindowLayer) {
  gui_win32::Win32Desktop desktop;
  // The handler counts through a reference to this, and the checks in OnInit read it between two
  // calls: that works only if the commands run before SetItemText returns.
  int lipo_commands = 0;
  class CountLipo final : public ui::DialogHandler {
   public:
    CountLipo(std::function<void(Win32Window&)> at_init, int& count)
        : at_init_(std::move(at_init)), count_(count) {}
    void OnInit(ui::Window& window) override {
      at_init_(dynamic_cast<Win32Window&>(window));
      window.End(1);
    }
    void OnCommand(ui::Window&, int id) override {
      if (id == res::kLipoCountEdit) ++count_;
    }

   private:
    std::function<void(Win32Window&)> at_init_;
    int& count_;
  } handler(
      [&](Win32Window& window) {
        // Sorted in our byte order, whatever order they come in.
        for (const char* item : {"soft", " off", "medium", "hard"}) {
          window.ComboAdd(res::kBrakeCombo, item);
        }
        HWND combo = GetDlgItem(window.hwnd(), res::kBrakeCombo);
        std::vector<std::string> items;
        for (int i = 0; i < 4; ++i) {
          wchar_t text[16] = {};
          SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
          items.push_back(gui_win32::Narrow(text));
        }
        // A space sorts before the letters, so " off" comes first; the checks below rely on these
        // places: 2 is "medium" and 3 is "soft".
        EXPECT_EQ(items, (std::vector<std::string>{" off", "hard", "medium", "soft"}));
        EXPECT_EQ(window.ComboSelection(res::kBrakeCombo), ui::kNoSelection);
        window.ComboSelect(res::kBrakeCombo, 2);
        EXPECT_EQ(window.ItemText(res::kBrakeCombo, 20), "medium");
        EXPECT_EQ(window.ComboSelection(res::kBrakeCombo), 2);
        window.SetItemText(res::kBrakeCombo, "soft");
        EXPECT_EQ(window.ComboSelection(res::kBrakeCombo), 3);
        window.SetItemText(res::kBrakeCombo, "SOFT");  // exact only
        EXPECT_EQ(window.ComboSelection(res::kBrakeCombo), ui::kNoSelection);
        // With four items, index 9 is out of range: it clears the text and the selection instead
        // of keeping the old one.
        window.ComboSelect(res::kBrakeCombo, 9);
        EXPECT_EQ(window.ItemText(res::kBrakeCombo, 20), "");
        EXPECT_EQ(window.ComboSelection(res::kBrakeCombo), ui::kNoSelection);

        // A notifying edit runs its command on each change by the program,
        // even while the handler runs; the same text again is no change.
        window.SetItemText(res::kLipoCountEdit, "3");
        window.SetItemText(res::kLipoCountEdit, "3");
        EXPECT_EQ(lipo_commands, 1);
        // Digits only guards typing, not the program's text.
        window.SetItemText(res::kLipoCountEdit, "x\xC3\x9C");
        EXPECT_EQ(window.ItemText(res::kLipoCountEdit, 10), "x\xC3\x9C");
        // The second argument limits the length of the text returned: 1 leaves just the "x", while
        // 10 has room for the whole.
        EXPECT_EQ(window.ItemText(res::kLipoCountEdit, 1), "x");
        EXPECT_EQ(lipo_commands, 2);

        window.CheckItem(res::kOvertempCheck, true);
        EXPECT_TRUE(window.IsItemChecked(res::kOvertempCheck));
        window.EnableItem(res::kWriteButton, true);
        EXPECT_TRUE(window.IsItemEnabled(res::kWriteButton));

        // An id that no control has: setting does nothing, and each query gives its empty answer,
        // so handlers need not check first.
        constexpr int kMissing = 4321;
        window.SetItemText(kMissing, "x");
        EXPECT_EQ(window.ItemText(kMissing, 10), "");
        EXPECT_FALSE(window.IsItemEnabled(kMissing));
        EXPECT_FALSE(window.IsItemChecked(kMissing));
        EXPECT_EQ(window.ComboSelection(kMissing), ui::kNoSelection);
        // Buttons and labels carry no check mark; edits no combo items.
        window.CheckItem(res::kReadButton, true);
        EXPECT_FALSE(window.IsItemChecked(res::kReadButton));
      },
      lipo_commands);
  desktop.RunModal(resources::MainWindowTemplate(), nullptr, handler);
}

// Records each command with the check state and text its control has then.
class Recorder final : public ui::DialogHandler {
 public:
  // The defaulted comparison lets the test compare the whole list of commands at once, order
  // included.
  struct Command {
    int id;
    bool checked;
    std::string text;
    bool operator==(const Command&) const = default;
  };

  explicit Recorder(std::function<void(Win32Window&)> at_init) : at_init_(std::move(at_init)) {}
  // Unlike InspectAtInit this does not end the window, so the modal loop goes on to handle what
  // `at_init_` has posted.
  void OnInit(ui::Window& window) override { at_init_(dynamic_cast<Win32Window&>(window)); }
  void OnCommand(ui::Window& window, int id) override {
    // Recorded before the click below is sent, so that a command let through by mistake would
    // appear as an extra entry after this one.
    commands.push_back({id, window.IsItemChecked(id), window.ItemText(id, 20)});
    auto& win32 = dynamic_cast<Win32Window&>(window);
    if (id == res::kReadButton) {
      // A click that arrives while a command runs is dropped.
      SendMessageW(GetDlgItem(win32.hwnd(), res::kEndButton), BM_CLICK, 0, 0);
    }
    // 7 differs from the result of the other handlers here, so RunModal's return value shows that
    // the window ended by this command.
    if (id == res::kCancelCommand) window.End(7);
  }

  std::vector<Command> commands;

 private:
  std::function<void(Win32Window&)> at_init_;
};

// GoogleTest finds this by the argument's type and prints readable commands when the lists differ,
// rather than raw bytes.
void PrintTo(const Recorder::Command& command, std::ostream* out) {
  *out << "{" << command.id << ", " << command.checked << ", \"" << command.text << "\"}";
}

TEST(UserInput, ClicksTypingAndTheCloseBoxReachTheHandlerAsCommands) {
  gui_win32::Win32Desktop desktop;
  Recorder recorder([](Win32Window& window) {
    HWND hwnd = window.hwnd();
    // Posted, not sent: the clicks wait in the queue until OnInit has returned and then run one
    // after another in this order.
    auto click = [hwnd](int id) { PostMessageW(GetDlgItem(hwnd, id), BM_CLICK, 0, 0); };
    click(res::kNicdBatteryRadio);      // checked by the program only
    click(res::kToleranceMediumRadio);  // kept exclusive by the window
    click(res::kOvertempCheck);         // toggles, then runs its command
    click(res::kReadButton);
    HWND lipo = GetDlgItem(hwnd, res::kLipoCountEdit);
    // Focus in and out of the edit runs nothing; typed digits do, letters
    // are refused.
    PostMessageW(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(lipo), TRUE);
    // The digit changes the text to "4" and gives one command; the refused letter changes nothing
    // and so gives none.
    PostMessageW(lipo, WM_CHAR, L'4', 0);
    PostMessageW(lipo, WM_CHAR, L'x', 0);
    PostMessageW(hwnd, WM_NEXTDLGCTL, 0, FALSE);
    // Must stay last, since it ends the window and input posted after it would not be handled.
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(desktop.RunModal(resources::MainWindowTemplate(), nullptr, recorder), 7);
  using C = Recorder::Command;
  // The first radio button reports false because its click alone does not check it, while the
  // second is already checked when its command runs. The edit appears once, for the "4", and no
  // entry follows "Read" for the click sent during its command.
  EXPECT_EQ(recorder.commands, (std::vector<C>{{res::kNicdBatteryRadio, false, "6-10 NiCd/NiMh"},
                                               {res::kToleranceMediumRadio, true, "medium"},
                                               {res::kOvertempCheck, true, "overtemp. protection"},
                                               {res::kReadButton, false, "Read"},
                                               {res::kLipoCountEdit, false, "4"},
                                               {res::kCancelCommand, false, "End"}}));
}

}  // namespace
}  // namespace orv
