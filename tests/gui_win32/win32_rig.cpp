#include "win32_rig.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "gui_win32/wide_text.h"
#include "gui_win32/windows_api.h"
#include "resources/main_window.h"

namespace orv::testing {
namespace {

using gui_win32::Narrow;
using gui_win32::Widen;

// Long enough for any command against the emulator, short of ctest's limit.
constexpr DWORD kCommandTimeoutMs = 60000;
constexpr DWORD kWindowUpTimeoutMs = 30000;
constexpr wchar_t kDialogClass[] = L"#32770";

// Hook procedures have no context argument: the watcher of this thread.
thread_local MessageBoxWatcher* watching = nullptr;

// The main window procedure, telling the driver thread when the window is up.
class ReadySignal final : public ui::DialogHandler {
 public:
  explicit ReadySignal(ui::DialogHandler& inner)
      : inner_(inner), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~ReadySignal() override { CloseHandle(event_); }
  ReadySignal(const ReadySignal&) = delete;
  ReadySignal& operator=(const ReadySignal&) = delete;

  void OnInit(ui::Window& window) override {
    inner_.OnInit(window);
    hwnd_ = dynamic_cast<gui_win32::Win32Window&>(window).hwnd();
    SetEvent(event_);
  }
  void OnCommand(ui::Window& window, int id) override { inner_.OnCommand(window, id); }

  HWND WaitForWindow() const {
    return WaitForSingleObject(event_, kWindowUpTimeoutMs) == WAIT_OBJECT_0 ? hwnd_ : nullptr;
  }

 private:
  ui::DialogHandler& inner_;
  HANDLE event_;
  HWND hwnd_ = nullptr;
};

std::vector<HWND> ChildrenOfClass(HWND parent, const std::string& window_class) {
  std::vector<HWND> found;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == window_class) found.push_back(child);
  }
  return found;
}

app::AppOptions Options(const TempDir& dir, dialogs::DevicesSetup devices) {
  app::AppOptions options;
  options.start_directory = dir.path();
  options.devices = std::move(devices);
  return options;
}

}  // namespace

std::string WindowTextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

std::string ItemTextOf(HWND dialog, int id) {
  wchar_t text[512] = {};
  GetDlgItemTextW(dialog, id, text, static_cast<int>(std::size(text)));
  return Narrow(text);
}

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return Narrow(name);
}

MessageBoxWatcher::MessageBoxWatcher(std::function<std::vector<HWND>()> program_windows)
    : program_windows_(std::move(program_windows)) {
  watching = this;
  const DWORD thread = GetCurrentThreadId();
  after_call_ =
      SetWindowsHookExW(WH_CALLWNDPROCRET, &MessageBoxWatcher::AfterCall, nullptr, thread);
  before_dispatch_ =
      SetWindowsHookExW(WH_GETMESSAGE, &MessageBoxWatcher::BeforeDispatch, nullptr, thread);
}

MessageBoxWatcher::~MessageBoxWatcher() {
  UnhookWindowsHookEx(after_call_);
  UnhookWindowsHookEx(before_dispatch_);
  watching = nullptr;
}

LRESULT CALLBACK MessageBoxWatcher::AfterCall(int code, WPARAM wparam, LPARAM lparam) {
  const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
  if (code == HC_ACTION && watching != nullptr && call->message == WM_INITDIALOG) {
    watching->Initialised(call->hwnd);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK MessageBoxWatcher::BeforeDispatch(int code, WPARAM wparam, LPARAM lparam) {
  const auto* message = reinterpret_cast<const MSG*>(lparam);
  if (code == HC_ACTION && wparam == PM_REMOVE && watching != nullptr &&
      message->message == BM_CLICK) {
    watching->Pressing(message->hwnd);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

void MessageBoxWatcher::Pressing(HWND button) {
  const HWND box_window = GetParent(button);
  for (std::size_t i = 0; i < box_windows_.size(); ++i) {
    if (box_windows_[i] != box_window) continue;
    const std::vector<HWND> program = program_windows_();
    boxes_[i].others_enabled = std::any_of(
        program.begin(), program.end(), [](HWND other) { return IsWindowEnabled(other) != FALSE; });
  }
}

void MessageBoxWatcher::Initialised(HWND window) {
  if (ClassOf(window) != Narrow(kDialogClass)) return;
  const std::vector<HWND> program = program_windows_();
  if (std::find(program.begin(), program.end(), window) != program.end()) return;

  Box box;
  box.caption = WindowTextOf(window);
  box.owner = GetWindow(window, GW_OWNER);
  for (HWND label : ChildrenOfClass(window, "Static")) {
    const std::string text = WindowTextOf(label);
    if (!text.empty()) box.text += box.text.empty() ? text : "\n" + text;
  }
  for (HWND button : ChildrenOfClass(window, "Button")) {
    if ((GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE) != 0)
      box.buttons.push_back(WindowTextOf(button));
  }
  // The file chooser's list of file types.
  if (HWND types = GetDlgItem(window, cmb1)) {
    const auto count = SendMessageW(types, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t item[260] = {};
      SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
      box.file_types.push_back(Narrow(item));
    }
  }
  boxes_.push_back(box);
  box_windows_.push_back(window);

  Answer answer{IDOK, {}};
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  if (!answer.file_name.empty()) {
    std::string typed = answer.file_name;
    std::replace(typed.begin(), typed.end(), '/', '\\');
    // The chooser's name field: a combo box in newer layouts, an edit in older.
    const int field = GetDlgItem(window, cmb13) != nullptr ? cmb13 : edt1;
    SetDlgItemTextW(window, field, Widen(typed).c_str());
  }
  // Pressed once the box runs its own loop.
  PostMessageW(GetDlgItem(window, answer.button), BM_CLICK, 0, 0);
}

Win32Rig::Win32Rig(const std::string& setup_port, dialogs::DevicesSetup devices)
    : machine_(sim::DefaultControllerModel(), sim::TimeBase::kVirtual, "COM1"),
      app_(machine_.platform(), desktop_, Options(dir_, std::move(devices))),
      watcher_([this] {
        std::vector<HWND> windows;
        for (gui_win32::Win32Window* window : desktop_.running()) windows.push_back(window->hwnd());
        return windows;
      }) {
  if (!setup_port.empty()) WriteBytes(dir_.File("dediriv.cfg"), setup_port);
}

int Win32Rig::RunMainWindow(const std::function<void(HWND)>& drive) {
  ReadySignal handler(app_.main_window_procedure());
  std::thread driver([&handler, &drive] {
    HWND main = handler.WaitForWindow();
    if (main == nullptr) {
      ADD_FAILURE() << "the main window did not come up";
      return;
    }
    drive(main);
    // A driver that failed part-way leaves the window open.
    if (::testing::Test::HasFailure() && IsWindow(main)) {
      PostMessageW(main, WM_COMMAND, MAKEWPARAM(1, 0), 0);
    }
  });
  const int result = desktop_.RunModal(resources::MainWindowTemplate(), nullptr, handler);
  driver.join();
  return result;
}

bool SaveWindowPicture(HWND window, const std::string& path) {
  RECT frame{};
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Painted now, by the window's thread, rather than when it next idles.
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HDC screen = GetWindowDC(window);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  SelectObject(memory, old);

  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;  // bottom-up, as BMP files keep it
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  std::string pixels(row * static_cast<std::size_t>(height), '\0');
  const int rows = GetDIBits(memory, picture, 0, static_cast<UINT>(height), pixels.data(),
                             reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  if (rows != height) return false;

  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
  bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
  bytes += pixels;
  WriteBytes(path, bytes);
  return true;
}

bool ClickAndWait(HWND dialog, int id) {
  DWORD_PTR reply = 0;
  return SendMessageTimeoutW(GetDlgItem(dialog, id), BM_CLICK, 0, 0, SMTO_NORMAL, kCommandTimeoutMs,
                             &reply) != 0;
}

}  // namespace orv::testing
