/*
 * Lets a test drive the program's main window from a second thread while the window runs its modal
 * loop on the test's own thread. RunMainWindow wraps the window's handler so that the driver
 * starts only after OnInit, and joins the driver before it returns. Message boxes and file
 * choosers are answered on the window's thread by two hooks: one records the dialog and posts the
 * button press, the other completes the record when that press leaves the queue. Answers are used
 * in the order they were queued, so they must be queued before the command that opens the box. The
 * picture helpers read pixels from the screen, for WatchCommand to compare or to be written as BMP
 * files.
 */
#include "win32_rig.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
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
// The system's window class for dialogs, which message boxes and the file chooser share with the
// program's own dialogs.
constexpr wchar_t kDialogClass[] = L"#32770";
// How often WatchCommand sees whether the window waits for the user.
constexpr DWORD kPollMs = 5;
// How long wine may take to show what a window painted.
constexpr DWORD kScreenSettleMs = 500;
// How soon the screen must show the window again after a box or the
// chooser over it has gone.
constexpr int kRepaintedWithinMs = 300;

// Hook procedures have no context argument: the watcher of this thread.
thread_local MessageBoxWatcher* watching = nullptr;

// The main window procedure, telling the driver thread when the window is up.
class ReadySignal final : public ui::DialogHandler {
 public:
  // A manual-reset event that starts unset. Once set it stays set, so WaitForWindow returns at
  // once even if it is called after OnInit.
  explicit ReadySignal(ui::DialogHandler& inner)
      : inner_(inner), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~ReadySignal() override { CloseHandle(event_); }
  ReadySignal(const ReadySignal&) = delete;
  ReadySignal& operator=(const ReadySignal&) = delete;

  // The order matters: the inner handler fills the window first, then the handle is stored, and
  // only then is the event set. The driver thus meets an initialised window and reads `hwnd_`
  // without a lock.
  void OnInit(ui::Window& window) override {
    inner_.OnInit(window);
    hwnd_ = dynamic_cast<gui_win32::Win32Window&>(window).hwnd();
    SetEvent(event_);
  }
  void OnCommand(ui::Window& window, int id) override { inner_.OnCommand(window, id); }

  // Gives nullptr when the window is not up within kWindowUpTimeoutMs.
  HWND WaitForWindow() const {
    return WaitForSingleObject(event_, kWindowUpTimeoutMs) == WAIT_OBJECT_0 ? hwnd_ : nullptr;
  }

 private:
  ui::DialogHandler& inner_;
  HANDLE event_;
  HWND hwnd_ = nullptr;
};

// The client area's pixels as the screen shows them (under wine: as the X
// server has them, not as the window's own surface holds them).
std::vector<std::uint32_t> ScreenPixels(HWND window, SIZE* size) {
  RECT client{};
  GetClientRect(window, &client);
  *size = {client.right, client.bottom};
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size->cx) *
                                    static_cast<std::size_t>(size->cy));
  // A window without a client area ends here, before a bitmap of size zero would be asked for.
  if (pixels.empty()) return pixels;
  // The DC of the whole screen, not of the window, so the copy also holds whatever covers the
  // window. That is why the source position is the client origin in screen coordinates.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size->cx;
  // A negative height puts the top row first, so pixel (x, y) lies at y * cx + x, the index
  // SameOutside uses.
  info.bmiHeader.biHeight = -size->cy;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, size->cx, size->cy, screen, origin.x, origin.y, SRCCOPY);
  // GDI may batch its calls. The copy must be finished before the bitmap's memory is read
  // directly.
  GdiFlush();
  std::copy_n(static_cast<const std::uint32_t*>(bits), pixels.size(), pixels.begin());
  SelectObject(memory, old);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Writes the pixels as ScreenPixels returns them, hence the negative height again. Rows of 32-bit
// pixels are always a multiple of 4 bytes long, so they need no padding: 3 pixels make 12 bytes.
void SavePixels(const std::vector<std::uint32_t>& pixels, SIZE size, const std::string& path) {
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = size.cx;
  info.biHeight = -size.cy;
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  // The pixels follow both headers: 14 + 40 = 54. A picture of 2 by 2 pixels then gives a file of
  // 54 + 16 = 70 bytes.
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size() * 4);
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
  bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
  bytes.append(reinterpret_cast<const char*>(pixels.data()), pixels.size() * 4);
  WriteBytes(path, bytes);
}

// Compares pixel by pixel, skipping those inside an excluded rectangle. Right and bottom edges are
// exclusive, as in any RECT: left 10 and right 20 leave out x from 10 to 19. Pictures with
// different pixel counts are never the same, which also keeps the index within both vectors.
bool SameOutside(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                 SIZE size, const std::vector<RECT>& excluded) {
  if (a.size() != b.size()) return false;
  for (LONG y = 0; y < size.cy; ++y) {
    for (LONG x = 0; x < size.cx; ++x) {
      const bool left_out = std::any_of(excluded.begin(), excluded.end(), [&](const RECT& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      });
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(size.cx) +
                             static_cast<std::size_t>(x);
      if (!left_out && a[at] != b[at]) return false;
    }
  }
  return true;
}

// A label's text, wrapped as a box wraps it, needs no more room than the
// label has.
bool TextFits(HWND label) {
  const std::wstring text = Widen(WindowTextOf(label));
  if (text.empty()) return true;
  RECT place{};
  GetClientRect(label, &place);
  HDC dc = GetDC(label);
  // A fresh DC holds the system's default font, so the label's own font has to be selected or the
  // measurement would be of other letters.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  // The label's width is the width to wrap at. DT_CALCRECT draws nothing: it moves the bottom down
  // to fit the lines, and the right edge outwards if a single word is wider than the label, so
  // both edges are checked.
  RECT needed{0, 0, place.right, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  return needed.right <= place.right && needed.bottom <= place.bottom;
}

// Direct children only, in Z order. The class name is compared with its case, so callers must
// spell it as the system does.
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

// The reported length may be larger than the text and leaves out the null, so the buffer gets one
// more character and is then cut to the number actually copied.
std::string WindowTextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

// Text beyond 511 characters is cut off.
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

// The hooks cover only the thread that constructs the watcher, so that must be the thread that
// runs the windows. `watching` holds one watcher per thread, so two must not live on the same
// thread at once, and the destructor has to run on that thread too.
MessageBoxWatcher::MessageBoxWatcher(std::function<std::vector<HWND>()> program_windows)
    : program_windows_(std::move(program_windows)) {
  watching = this;
  const DWORD thread = GetCurrentThreadId();
  // This hook runs after the window procedure has handled a message, so at WM_INITDIALOG the
  // dialog has already filled in its texts and buttons.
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
  // The hook is also called when a message is merely peeked at and left in the queue. Taking only
  // PM_REMOVE keeps one press from being handled twice. Clicks that are sent, as by ClickAndWait,
  // do not pass through the queue and are not seen here.
  if (code == HC_ACTION && wparam == PM_REMOVE && watching != nullptr &&
      message->message == BM_CLICK) {
    watching->Pressing(message->hwnd);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Completes the record made in Initialised. The frame and the enabled state of the program's
// windows are taken at the press, because both can still change between WM_INITDIALOG and the
// box's own loop.
void MessageBoxWatcher::Pressing(HWND button) {
  const HWND box_window = GetParent(button);
  for (std::size_t i = 0; i < box_windows_.size(); ++i) {
    // `box_windows_` and `boxes_` grow together in Initialised, so the same index means the same
    // box in both.
    if (box_windows_[i] != box_window) continue;
    const std::vector<HWND> program = program_windows_();
    GetWindowRect(box_window, &boxes_[i].frame);
    boxes_[i].others_enabled = std::any_of(
        program.begin(), program.end(), [](HWND other) { return IsWindowEnabled(other) != FALSE; });
  }
}

void MessageBoxWatcher::Initialised(HWND window) {
  if (ClassOf(window) != Narrow(kDialogClass)) return;
  const std::vector<HWND> program = program_windows_();
  // The program's own dialogs have the same class, so they are told apart by handle. They must
  // neither be recorded nor answered.
  if (std::find(program.begin(), program.end(), window) != program.end()) return;

  Box box;
  box.caption = WindowTextOf(window);
  box.owner = GetWindow(window, GW_OWNER);
  box.text_fits = true;
  for (HWND label : ChildrenOfClass(window, "Static")) {
    const std::string text = WindowTextOf(label);
    // Labels are joined by line breaks and empty ones, such as an icon's, add nothing: "A", "" and
    // "B" become "A\nB".
    if (!text.empty()) box.text += box.text.empty() ? text : "\n" + text;
    if (!TextFits(label)) box.text_fits = false;
  }
  for (HWND button : ChildrenOfClass(window, "Button")) {
    // The style bit is read because IsWindowVisible also looks at the parents, and the box itself
    // may not be shown yet.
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

  // With nothing queued, OK is pressed and no file name is typed.
  Answer answer{IDOK, {}};
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  if (!answer.file_name.empty()) {
    std::string typed = answer.file_name;
    // Turns a path such as C:/a/b.upd into C:\a\b.upd before it is typed into the chooser.
    std::replace(typed.begin(), typed.end(), '/', '\\');
    // The chooser's name field: a combo box in newer layouts, an edit in older.
    const int field = GetDlgItem(window, cmb13) != nullptr ? cmb13 : edt1;
    SetDlgItemTextW(window, field, Widen(typed).c_str());
  }
  // Pressed once the box runs its own loop.
  PostMessageW(GetDlgItem(window, answer.button), BM_CLICK, 0, 0);
}

Win32Rig::Win32Rig(const std::string& setup_port, dialogs::DevicesSetup devices,
                   sim::TimeBase time_base, platform::SerialPorts* real_ports)
    : machine_(sim::DefaultControllerModel(), time_base, "COM1", real_ports),
      app_(machine_.platform(), desktop_, Options(dir_, std::move(devices))),
      watcher_([this] {
        // Asked anew for each box, so the list holds the windows running at that moment and not
        // those at construction.
        std::vector<HWND> windows;
        for (gui_win32::Win32Window* window : desktop_.running()) windows.push_back(window->hwnd());
        return windows;
      }) {
  // An empty name leaves the start directory without this file.
  if (!setup_port.empty()) WriteBytes(dir_.File("dediriv.cfg"), setup_port);
}

// The window runs on the calling thread, where the watcher's hooks are, and `drive` runs on a
// second one. `drive` must end the main window itself, since the modal loop returns only then.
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
      // Without this the modal loop would keep running and the join below would never be reached.
      // HasFailure covers the whole test so far, so an earlier failure closes the window too.
      PostMessageW(main, WM_COMMAND, MAKEWPARAM(1, 0), 0);
    }
  });
  const int result = desktop_.RunModal(resources::MainWindowTemplate(), nullptr, handler);
  // The driver uses `handler` and `drive` by reference, so it has to finish before they go. After
  // the join the caller can also read whatever `drive` wrote.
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
  // This DC covers the frame and title bar as well, which matches the size taken from
  // GetWindowRect.
  HDC screen = GetWindowDC(window);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  // GetDIBits needs the bitmap not to be selected into a DC.
  SelectObject(memory, old);

  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;  // bottom-up, as BMP files keep it
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  // Rows of a 24-bit BMP are padded to a multiple of 4 bytes. A width of 5 gives (15 + 3) & ~3 =
  // 16, and a width of 4 stays at 12.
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

// The button notifies its dialog while it handles the click, so the call returns once the command
// has run. True means the click was processed in time, not that the command succeeded.
bool ClickAndWait(HWND dialog, int id) {
  DWORD_PTR reply = 0;
  return SendMessageTimeoutW(GetDlgItem(dialog, id), BM_CLICK, 0, 0, SMTO_NORMAL, kCommandTimeoutMs,
                             &reply) != 0;
}

// Takes a picture before the command, then runs the command from a second thread, because sending
// it blocks until it ends. Meanwhile this thread looks at the cursor and the screen at least
// `period_ms` apart and counts the looks that differ. Pass 0 as `changing` if no control is
// expected to change.
CommandWatch WatchCommand(HWND dialog, int id, int changing, DWORD period_ms) {
  // The window as the screen shows it before the command, up and painted.
  const auto up_by =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowUpTimeoutMs);
  while (IsWindowVisible(dialog) == FALSE && std::chrono::steady_clock::now() < up_by)
    Sleep(kPollMs);
  RedrawWindow(dialog, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(kScreenSettleMs);
  SIZE size{};
  const std::vector<std::uint32_t> before = ScreenPixels(dialog, &size);
  // What may change meanwhile: the control named, and the one with the
  // focus (its caret blinks).
  std::vector<RECT> excluded;
  GUITHREADINFO focus{};
  focus.cbSize = sizeof(focus);
  GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &focus);
  for (HWND item : {changing != 0 ? GetDlgItem(dialog, changing) : nullptr, focus.hwndFocus}) {
    // If the dialog itself has the focus, excluding it would leave out the whole window and the
    // comparison would find nothing.
    if (item == nullptr || item == dialog) continue;
    RECT rect{};
    GetWindowRect(item, &rect);
    // Treats the rectangle as two points and moves it from screen to client coordinates, in which
    // the pixels are indexed.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    excluded.push_back(rect);
  }
  RECT frame{};
  GetWindowRect(dialog, &frame);
  // The cursor's shape depends on the window under the pointer, so the pointer has to be over this
  // one.
  SetCursorPos((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  const HCURSOR busy = LoadCursorW(nullptr, IDC_WAIT);

  CommandWatch watch;
  std::atomic<bool> ended{false};
  const auto start = std::chrono::steady_clock::now();
  std::thread command([&] {
    DWORD_PTR reply = 0;
    // The limit is 60000 * 20 ms, or 20 minutes. This thread writes only `ended` and `seconds` of
    // the watch, the polling loop only the other members, and the result is returned after the
    // join.
    watch.ended = SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0, SMTO_NORMAL,
                                      kCommandTimeoutMs * 20, &reply) != 0;
    watch.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ended = true;
  });
  auto next_look = std::chrono::steady_clock::now();
  while (!ended) {
    const auto polled = std::chrono::steady_clock::now();
    Sleep(kPollMs);
    // A box or the chooser is up: the command waits for the user. When it
    // has gone, the window has a moment to paint where it was.
    if (IsWindowEnabled(dialog) == FALSE) {
      // Charges the whole poll interval to the user whenever the window is found disabled at its
      // end.
      watch.user_seconds +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - polled).count();
      next_look = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRepaintedWithinMs);
      continue;
    }
    // Asks again whether the command has ended, since it may have finished during the sleep and
    // the busy cursor would rightly be gone.
    if (ended || std::chrono::steady_clock::now() < next_look) continue;
    next_look = std::chrono::steady_clock::now() + std::chrono::milliseconds(period_ms);
    CURSORINFO cursor{};
    cursor.cbSize = sizeof(cursor);
    const bool busy_shown = GetCursorInfo(&cursor) && cursor.hCursor == busy;
    const std::vector<std::uint32_t> shown = ScreenPixels(dialog, &size);
    ++watch.samples;
    if (busy_shown) ++watch.busy_cursor;
    if (!SameOutside(before, shown, size, excluded)) {
      ++watch.unpainted;
      if (const char* dir = std::getenv("ORVENTA_WATCH_DIR");
          dir != nullptr && watch.unpainted < 4) {
        const std::string n = std::to_string(watch.unpainted);
        // Pictures are kept for the first three differences only, as shown1.bmp to shown3.bmp,
        // beside the one from before the command.
        SavePixels(before, size, std::string(dir) + "/before.bmp");
        SavePixels(shown, size, std::string(dir) + "/shown" + n + ".bmp");
      }
    }
  }
  command.join();
  return watch;
}

}  // namespace orv::testing
