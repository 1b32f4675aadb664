/*
 * Runs one modal dialog: it has the dialog manager build the window, turns window messages into
 * handler calls, and gives the handler access to the controls. DialogProc finds the object through
 * the window's user data and passes messages to OnMessage. User commands go through UserCommand,
 * which drops them while a handler runs; Click and SetItemText use RunHandler directly and so can
 * nest. busy_depth_ carries the nesting, setting_text_ marks the program's own edits, changed_
 * tells Repaint whether there is work, and ended_ shuts out further commands.
 */
#include "gui_win32/win32_window.h"

#include <string>
#include <vector>

#include "gui_win32/busy_cursor.h"
#include "gui_win32/dialog_template_builder.h"
#include "gui_win32/logo.h"
#include "gui_win32/menu_builder.h"
#include "gui_win32/wide_text.h"
#include "ui/handler_call.h"
#include "ui/utf8.h"

namespace orv::gui_win32 {
namespace {

using resources::Control;
using resources::ControlKind;

// A handler call, with the busy cursor shown meanwhile (from before the
// call is counted until after).
class BusyScope {
 public:
  explicit BusyScope(int& depth) : call_(depth) {}

 private:
  // The member order matters: cursor_ is destroyed after call_, so when the window is asked for
  // its cursor again the call no longer counts and the normal cursor can come back.
  BusyCursor cursor_;
  ui::HandlerCall call_;
};

bool Has(const Control& control, unsigned flag) {
  return (control.flags & flag) != 0;
}

// A group box has the BUTTON class too, but it is no command and is left out.
bool IsButtonKind(ControlKind kind) {
  return kind == ControlKind::kPushButton || kind == ControlKind::kCheckBox ||
         kind == ControlKind::kRadioButton;
}

// The program's own icon (packaging/windows/program.rc.in) in the title bar
// and the task bar, in the sizes the system draws there; a program without
// it (a test) keeps the system's.
void ShowProgramIcon(HWND window) {
  constexpr WORD kProgramIconResource = 1;
  const HINSTANCE program = GetModuleHandleW(nullptr);
  const struct {
    WPARAM which;
    int width_metric;
    int height_metric;
  } kSizes[] = {{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}, {ICON_BIG, SM_CXICON, SM_CYICON}};
  for (const auto& size : kSizes) {
    // Shared: the system keeps it for as long as the program runs.
    HANDLE icon = LoadImageW(program, MAKEINTRESOURCEW(kProgramIconResource), IMAGE_ICON,
                             GetSystemMetrics(size.width_metric),
                             GetSystemMetrics(size.height_metric), LR_SHARED);
    if (icon != nullptr)
      SendMessageW(window, WM_SETICON, size.which, reinterpret_cast<LPARAM>(icon));
  }
}

std::wstring WindowText(HWND window) {
  // The reported length excludes the terminating zero and may be larger than the real one, so the
  // count actually copied sets the final size.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::vector<std::string> ComboItems(HWND combo) {
  std::vector<std::string> items;
  const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // One more than the length, because CB_GETLBTEXT writes a terminating zero. A negative length
    // is the error answer; it leaves an empty entry, so that later items keep their positions.
    std::wstring item(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
    items.push_back(Narrow(item));
  }
  return items;
}

}  // namespace

Win32Window::Win32Window(const resources::DialogTemplate& dialog, ui::DialogHandler& handler)
    : template_(dialog), handler_(handler) {}

// Blocks in the dialog manager's own message loop until the dialog is gone. The call's return
// value is not used: End stores the result, and a dialog that never came up or closed without End
// gives 0.
int Win32Window::RunModal(HWND owner) {
  const std::vector<std::uint32_t> built = BuildDialogTemplate(template_);
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                          reinterpret_cast<LPCDLGTEMPLATEW>(built.data()), owner, DialogProc,
                          reinterpret_cast<LPARAM>(this));
  hwnd_ = nullptr;
  return ended_ ? end_result_ : 0;
}

INT_PTR CALLBACK Win32Window::DialogProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The pointer given in RunModal arrives with this message. Messages sent earlier, such as
  // WM_SETFONT, find no object and get the default handling. hwnd_ must be set before OnMessage,
  // since OnInitDialog works on it.
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
    reinterpret_cast<Win32Window*>(lparam)->hwnd_ = hwnd;
  }
  auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  return window == nullptr ? FALSE : window->OnMessage(message, wparam, lparam);
}

INT_PTR Win32Window::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;  // the dialog manager sets the first focus
    case WM_COMMAND:
      OnCommandMessage(wparam, lparam);
      return TRUE;
    case WM_SETCURSOR:
      if (!busy() || !ShowBusyCursorOver(hwnd_)) return FALSE;
      // A dialog procedure gives a message's own result through this slot; TRUE there ends the
      // cursor handling, so that the normal cursor is not set over the busy one.
      SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      const Control* control = Find(static_cast<int>(item->CtlID));
      if (control == nullptr || control->kind != ControlKind::kBitmap) return FALSE;
      PaintLogo(item->hDC, item->rcItem);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void Win32Window::OnInitDialog() {
  // The menu goes in before FitToTemplate, which makes up for the height it takes.
  if (template_.menu != nullptr) SetMenu(hwnd_, BuildMenuBar(*template_.menu));
  ShowProgramIcon(hwnd_);
  FitToTemplate();
  // The first setup counts as a running handler, so commands that arrive during it are dropped.
  BusyScope busy(busy_depth_);
  handler_.OnInit(*this);
}

void Win32Window::FitToTemplate() {
  RECT wanted{0, 0, template_.width, template_.height};
  // The template's size is in dialog units, which depend on the dialog's font; this turns it into
  // pixels.
  MapDialogRect(hwnd_, &wanted);
  RECT client{};
  RECT frame{};
  GetClientRect(hwnd_, &client);
  GetWindowRect(hwnd_, &frame);
  // The menu bar took its height from the client area: give it back.
  const int width = (frame.right - frame.left) + (wanted.right - client.right);
  // If 200 pixels are wanted, the client area has 180 and the frame 226, the new height is 246.
  const int height = (frame.bottom - frame.top) + (wanted.bottom - client.bottom);
  int x = frame.left;
  int y = frame.top;
  if (template_.centered) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    // Centred anew because the size has just changed. The work area need not start at 0: one from
    // 1920 to 3840 puts a window 400 wide at 1920 + 760 = 2680. If the query fails, the corner
    // stays where it was.
    if (GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
      const RECT& area = monitor.rcWork;
      x = area.left + (area.right - area.left - width) / 2;
      y = area.top + (area.bottom - area.top - height) / 2;
    }
  }
  SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::OnCommandMessage(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  // Menus, accelerators and the dialog keys without a control of their own.
  if (lparam == 0) {
    // Passed on without a look into the template's controls, since a menu id need not be one of
    // them.
    UserCommand(id);
    return;
  }
  const Control* control = Find(id);
  if (control == nullptr) return;
  if (IsButtonKind(control->kind) && code == BN_CLICKED) {
    UserCommand(id);
  } else if (control->kind == ControlKind::kEdit && code == EN_CHANGE &&
             Has(*control, resources::kNotifyChange) && !setting_text_) {
    UserCommand(id);
  }
}

const Control* Win32Window::Find(int id) const {
  return id == resources::kStatic ? nullptr : resources::FindControl(template_, id);
}

// A non-null result means that the window is up and the id is in the template. The methods below
// rely on this when they use Find(id) without a null check.
HWND Win32Window::Item(int id) const {
  return hwnd_ == nullptr || Find(id) == nullptr ? nullptr : GetDlgItem(hwnd_, id);
}

void Win32Window::UserCommand(int id) {
  // A handler can pump messages, for instance in a message box, so commands can arrive while it
  // runs. They can also arrive after End, as the window lives on until its procedure returns. Both
  // are dropped, not queued.
  if (busy() || ended_) return;
  RunHandler(id);
}

// Has no busy check, so that a change made by the program inside a handler still reaches the
// handler, one level deeper.
void Win32Window::RunHandler(int id) {
  BusyScope busy(busy_depth_);
  handler_.OnCommand(*this, id);
}

std::string Win32Window::ItemText(int id, std::size_t max_chars) const {
  HWND item = Item(id);
  if (item == nullptr) return {};
  return ui::Utf8Prefix(Narrow(WindowText(item)), max_chars);
}

void Win32Window::SetItemText(int id, std::string_view text) {
  HWND item = Item(id);
  if (item == nullptr) return;
  const std::wstring wide = Widen(text);
  // An equal text causes neither a handler call nor a repaint. This also ends the recursion when a
  // handler writes back the text it was called for.
  if (WindowText(item) == wide) return;
  const Control& control = *Find(id);
  // The edit control sends EN_CHANGE before SetWindowTextW returns. The flag makes
  // OnCommandMessage ignore it, so the handler is called once, by the code below, even while
  // another handler runs.
  setting_text_ = true;
  SetWindowTextW(item, wide.c_str());
  setting_text_ = false;
  changed_ = true;
  // The flag is down again and changed_ is set by now, so the handler may set further texts or ask
  // for a repaint that shows this one.
  if (control.kind == ControlKind::kEdit && Has(control, resources::kNotifyChange)) {
    RunHandler(id);
  }
}

void Win32Window::EnableItem(int id, bool enabled) {
  HWND item = Item(id);
  // IsWindowEnabled may return any nonzero value for true, hence the comparison with FALSE first.
  // An unchanged state leaves changed_ alone.
  if (item == nullptr || (IsWindowEnabled(item) != FALSE) == enabled) return;
  EnableWindow(item, enabled ? TRUE : FALSE);
  changed_ = true;
}

bool Win32Window::IsItemEnabled(int id) const {
  HWND item = Item(id);
  return item != nullptr && IsWindowEnabled(item) != FALSE;
}

// Sets this control only: no handler runs, and the other radios of a group keep their marks, so a
// caller must clear those itself, as Click does.
void Win32Window::CheckItem(int id, bool checked) {
  HWND item = Item(id);
  if (item == nullptr) return;
  const ControlKind kind = Find(id)->kind;
  if (kind != ControlKind::kCheckBox && kind != ControlKind::kRadioButton) return;
  SendMessageW(item, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  changed_ = true;
}

bool Win32Window::IsItemChecked(int id) const {
  HWND item = Item(id);
  if (item == nullptr) return false;
  const ControlKind kind = Find(id)->kind;
  if (kind != ControlKind::kCheckBox && kind != ControlKind::kRadioButton) return false;
  return SendMessageW(item, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// A click made by the program. It is refused where the user could not click either;
// IsWindowVisible asks the parents too, so nothing can be clicked before the dialog is shown. The
// marks change before the handler runs, which therefore sees the new state. Unlike a user's click,
// it also works while a handler runs.
bool Win32Window::Click(int id) {
  HWND item = Item(id);
  if (ended_ || item == nullptr || !IsButtonKind(Find(id)->kind) ||
      IsWindowEnabled(item) == FALSE || IsWindowVisible(item) == FALSE) {
    return false;
  }
  // What the dialog manager does on a real click before the command.
  const Control& control = *Find(id);
  if (control.kind == ControlKind::kCheckBox) {
    CheckItem(id, !IsItemChecked(id));
  } else if (control.kind == ControlKind::kRadioButton && control.radio_group > 0) {
    // In a group with ids 11, 12 and 13, a click on 12 clears 11, checks 12 and clears 13. A radio
    // without a group gets no mark here; that is left to the handler.
    for (const Control& other : template_.controls) {
      if (other.kind == ControlKind::kRadioButton && other.radio_group == control.radio_group) {
        CheckItem(other.id, other.id == id);
      }
    }
  }
  RunHandler(id);
  return true;
}

void Win32Window::ComboAdd(int id, std::string_view text) {
  HWND item = Item(id);
  if (item == nullptr || Find(id)->kind != ControlKind::kComboBox) return;
  // Our own order, not the system's locale order: the logic works with the
  // positions the other window layers give too.
  const std::vector<std::string> items = ComboItems(item);
  const int position = Has(*Find(id), resources::kSorted) ? ui::SortedInsertPosition(items, text)
                                                          : static_cast<int>(items.size());
  // Unlike CB_ADDSTRING, this message keeps the given position even in a combo box with CBS_SORT.
  SendMessageW(item, CB_INSERTSTRING, static_cast<WPARAM>(position),
               reinterpret_cast<LPARAM>(Widen(text).c_str()));
  changed_ = true;
}

void Win32Window::ComboSelect(int id, int index) {
  HWND item = Item(id);
  if (item == nullptr || Find(id)->kind != ControlKind::kComboBox) return;
  // With three items the valid positions are 0 to 2; a 3 clears the selection like any negative
  // index.
  const auto count = SendMessageW(item, CB_GETCOUNT, 0, 0);
  // -1 clears both the selection and the edit field.
  const int position = index < 0 || index >= count ? -1 : index;
  SendMessageW(item, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
  changed_ = true;
}

// The user can type into the field, so the list's own selection may no longer match what is shown.
// It counts only while its text equals the field's; otherwise the first item with exactly that
// text is taken. Trying the selection first matters with duplicates: for A, B, A with the last one
// selected, the answer is 2, not 0.
int Win32Window::ComboSelection(int id) const {
  HWND item = Item(id);
  if (item == nullptr || Find(id)->kind != ControlKind::kComboBox) return ui::kNoSelection;
  const std::string text = Narrow(WindowText(item));
  const std::vector<std::string> items = ComboItems(item);
  const auto current = SendMessageW(item, CB_GETCURSEL, 0, 0);
  if (current >= 0 && current < static_cast<LRESULT>(items.size()) &&
      items[static_cast<std::size_t>(current)] == text) {
    return static_cast<int>(current);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] == text) return static_cast<int>(i);
  }
  return ui::kNoSelection;
}

void Win32Window::CheckMenuItem(int id, bool checked) {
  if (hwnd_ == nullptr || template_.menu == nullptr || !IsDropDownItem(*template_.menu, id)) {
    return;
  }
  ::CheckMenuItem(GetMenu(hwnd_), static_cast<UINT>(id),
                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool Win32Window::IsMenuItemChecked(int id) const {
  if (hwnd_ == nullptr || template_.menu == nullptr || !IsDropDownItem(*template_.menu, id)) {
    return false;
  }
  const UINT state = GetMenuState(GetMenu(hwnd_), static_cast<UINT>(id), MF_BYCOMMAND);
  // An id that is not found gives -1, which has all bits set and would otherwise read as checked.
  return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
}

void Win32Window::Repaint() {
  // What the program changed is invalid already (a text, a check mark, an
  // enabled state): paint that now, and nothing when it changed nothing. A
  // firmware update asks for a repaint with each byte it sends; a redraw of
  // every control each time made it 3.7 times slower under wine. What the
  // system invalidates is painted by the pump (KeepPainting).
  if (hwnd_ == nullptr || !changed_) return;
  // Cleared before the painting, so that a change made during it stays marked for the next call.
  changed_ = false;
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The first call decides the result; later ones change nothing. EndDialog only marks the dialog
// for closing, so the handler that called this can go on using the controls until it returns.
void Win32Window::End(int result) {
  if (ended_) return;
  ended_ = true;
  end_result_ = result;
  if (hwnd_ != nullptr) EndDialog(hwnd_, result);
}

}  // namespace orv::gui_win32
