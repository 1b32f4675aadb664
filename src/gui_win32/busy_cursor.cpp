#include "gui_win32/busy_cursor.h"

namespace orv::gui_win32 {
namespace {

HCURSOR Busy() {
  return LoadCursorW(nullptr, IDC_WAIT);
}

// What the system does when the mouse moves: the window under it, if it is
// one of this thread's, chooses the cursor.
void LetTheWindowUnderTheMouseChoose() {
  POINT at{};
  if (!GetCursorPos(&at)) return;
  HWND under = WindowFromPoint(at);
  if (under == nullptr || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId()) {
    return;
  }
  const auto hit = static_cast<WORD>(SendMessageW(
      under, WM_NCHITTEST, 0, MAKELPARAM(static_cast<SHORT>(at.x), static_cast<SHORT>(at.y))));
  SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
}

}  // namespace

void ShowBusyCursor() {
  SetCursor(Busy());
}

BusyCursor::BusyCursor() {
  ShowBusyCursor();
}

BusyCursor::~BusyCursor() {
  LetTheWindowUnderTheMouseChoose();
}

bool ShowBusyCursorOver(HWND window) {
  if (IsWindowEnabled(window) == FALSE) return false;
  SetCursor(Busy());
  return true;
}

}  // namespace orv::gui_win32
