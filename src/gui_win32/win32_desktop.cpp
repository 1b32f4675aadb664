#include "gui_win32/win32_desktop.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "gui_win32/busy_cursor.h"
#include "gui_win32/paint_pump.h"
#include "gui_win32/wide_text.h"

namespace orv::gui_win32 {
namespace {

// The chooser's name buffer, in characters with the terminating zero.
constexpr DWORD kChosenPathChars = 260;
// ShellExecuteW reports success with a value above this.
constexpr INT_PTR kShellExecuteErrorLimit = 32;

// Disables the thread's enabled top-level windows for as long as it lives,
// as a task-modal box does: the chooser has no owner to disable.
class ThreadWindowsDisabled {
 public:
  ThreadWindowsDisabled() {
    EnumThreadWindows(GetCurrentThreadId(), &ThreadWindowsDisabled::Disable,
                      reinterpret_cast<LPARAM>(this));
  }
  ~ThreadWindowsDisabled() {
    for (HWND window : disabled_) EnableWindow(window, TRUE);
  }
  ThreadWindowsDisabled(const ThreadWindowsDisabled&) = delete;
  ThreadWindowsDisabled& operator=(const ThreadWindowsDisabled&) = delete;

 private:
  static BOOL CALLBACK Disable(HWND window, LPARAM self) {
    if (IsWindowVisible(window) && IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      reinterpret_cast<ThreadWindowsDisabled*>(self)->disabled_.push_back(window);
    }
    return TRUE;
  }

  std::vector<HWND> disabled_;
};

// While it lives, the first dialog box of this thread that is activated
// (the file chooser, which has no owner) is first moved to the middle of
// `over`, where the user looks, not to the corner of the screen.
class CentredOver {
 public:
  explicit CentredOver(HWND over) : over_(over) {
    if (over_ == nullptr) return;
    centring = this;
    hook_ = SetWindowsHookExW(WH_CBT, &CentredOver::Hook, nullptr, GetCurrentThreadId());
  }
  ~CentredOver() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    if (centring == this) centring = nullptr;
  }
  CentredOver(const CentredOver&) = delete;
  CentredOver& operator=(const CentredOver&) = delete;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE && centring != nullptr && !centring->done_) {
      centring->Centre(reinterpret_cast<HWND>(wparam));
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  void Centre(HWND window) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    if (window == over_ || std::wstring_view(name) != L"#32770") return;
    done_ = true;
    RECT box{};
    RECT under{};
    GetWindowRect(window, &box);
    GetWindowRect(over_, &under);
    const int x = (under.left + under.right - (box.right - box.left)) / 2;
    const int y = (under.top + under.bottom - (box.bottom - box.top)) / 2;
    SetWindowPos(window, nullptr, std::max(x, 0), std::max(y, 0), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Hook procedures have no context argument.
  static thread_local CentredOver* centring;
  HWND over_;
  HHOOK hook_ = nullptr;
  bool done_ = false;
};
thread_local CentredOver* CentredOver::centring = nullptr;

// The patterns of a filter, "*.json;;*" being two.
std::vector<std::string_view> Patterns(std::string_view filter) {
  constexpr std::string_view kSeparator = ";;";
  std::vector<std::string_view> patterns;
  for (std::size_t start = 0;;) {
    const std::size_t end = filter.find(kSeparator, start);
    patterns.push_back(filter.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return patterns;
    start = end + kSeparator.size();
  }
}

}  // namespace

HWND Win32Desktop::HwndOf(ui::Window* window) {
  auto* own = dynamic_cast<Win32Window*>(window);
  return own == nullptr ? nullptr : own->hwnd();
}

ui::Answer Win32Desktop::MessageBox(ui::Window* owner, std::string_view text,
                                    std::string_view caption, ui::Buttons buttons) {
  const bool with_cancel = buttons == ui::Buttons::kOkCancel;
  HWND owner_hwnd = HwndOf(owner);
  UINT style = (with_cancel ? MB_OKCANCEL : MB_OK) | MB_DEFBUTTON1;
  if (owner_hwnd == nullptr) style |= MB_TASKMODAL;
  const int answer = MessageBoxW(owner_hwnd, Widen(text).c_str(), Widen(caption).c_str(), style);
  BusyAgain();
  return with_cancel && answer != IDOK ? ui::Answer::kCancel : ui::Answer::kOk;
}

void Win32Desktop::DetailedMessageBox(ui::Window* owner, std::string_view text,
                                      std::string_view caption, std::string_view detail) {
  if (detail.empty()) {
    MessageBox(owner, text, caption, ui::Buttons::kOk);
    return;
  }
  std::string shown(text);
  if (!shown.empty() && shown.back() != '\n') shown += '\n';
  shown += '\n';
  shown += detail;
  MessageBox(owner, shown, caption, ui::Buttons::kOk);
}

void Win32Desktop::Beep() {
  MessageBeep(MB_OK);
}

std::optional<std::string> Win32Desktop::ChooseFile(std::string_view title,
                                                    std::string_view filter) {
  return Choose(title, filter, Chooser::kOpen);
}

std::optional<std::string> Win32Desktop::ChooseSaveFile(std::string_view title,
                                                        std::string_view filter) {
  return Choose(title, filter, Chooser::kSave);
}

std::optional<std::string> Win32Desktop::Choose(std::string_view title, std::string_view filter,
                                                Chooser kind) {
  const std::wstring wide_title = Widen(title);
  // Per pattern its display text and itself, each ending in a zero, and a
  // zero at the end.
  std::wstring filters;
  const std::vector<std::string_view> patterns = Patterns(filter);
  for (std::string_view pattern : patterns) {
    for (int twice = 0; twice < 2; ++twice) {
      filters += Widen(pattern);
      filters.push_back(L'\0');
    }
  }
  // "*.json" gives "json", which the chooser adds to a name without one.
  const std::wstring extension = !patterns.empty() && patterns.front().starts_with("*.")
                                     ? Widen(patterns.front().substr(2))
                                     : std::wstring();
  std::wstring path(kChosenPathChars, L'\0');

  OPENFILENAMEW chooser{};
  chooser.lStructSize = sizeof(chooser);
  // No owner: under wine an owned chooser leaves its picture on the owner
  // until the command ends. CentredOver puts it over the window instead.
  chooser.hwndOwner = nullptr;
  chooser.lpstrFilter = filters.c_str();
  chooser.nFilterIndex = 1;
  chooser.lpstrFile = path.data();
  chooser.nMaxFile = kChosenPathChars;
  chooser.lpstrTitle = wide_title.c_str();
  // The setup file and the help document are found from the start
  // directory; the chooser must not move the working directory under them.
  chooser.Flags = OFN_EXPLORER | OFN_SHOWHELP | OFN_NOCHANGEDIR;
  if (kind == Chooser::kSave) {
    chooser.Flags |= OFN_OVERWRITEPROMPT;
    if (!extension.empty()) chooser.lpstrDefExt = extension.c_str();
  }

  BOOL chosen = FALSE;
  {
    ThreadWindowsDisabled modal;
    CentredOver centred(running_.empty() ? nullptr : running_.back()->hwnd());
    chosen = kind == Chooser::kSave ? GetSaveFileNameW(&chooser) : GetOpenFileNameW(&chooser);
  }
  // The chooser left its picture where it was (under wine until the
  // command ends): the windows paint themselves there now.
  for (Win32Window* window : running_) {
    RedrawWindow(window->hwnd(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  BusyAgain();
  path.resize(path.find(L'\0') == std::wstring::npos ? path.size() : path.find(L'\0'));
  if (!chosen || path.empty()) return std::nullopt;
  return Narrow(path);
}

bool Win32Desktop::OpenDocument(const std::string& path) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", Widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > kShellExecuteErrorLimit;
}

void Win32Desktop::BusyAgain() const {
  // The user's turn showed the normal cursor; the command goes on.
  if (!running_.empty() && running_.back()->busy()) ShowBusyCursor();
}

int Win32Desktop::RunModal(const resources::DialogTemplate& dialog, ui::Window* owner,
                           ui::DialogHandler& handler) {
  Win32Window window(dialog, handler);
  running_.push_back(&window);
  const int result = window.RunModal(HwndOf(owner));
  running_.pop_back();
  return result;
}

void Win32Desktop::KeepPainting() {
  PumpPaintOnly();
}

}  // namespace orv::gui_win32
