#include "gui_win32/paint_pump.h"

#include <array>

#include "gui_win32/windows_api.h"

namespace orv::gui_win32 {
namespace {

struct MessageRange {
  UINT first;
  UINT last;
};

// What the user does to a window: dropped while a command runs.
constexpr std::array<MessageRange, 5> kUserInput{{
    {WM_KEYFIRST, WM_KEYLAST},
    {WM_MOUSEFIRST, WM_MOUSELAST},
    {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK},
    {WM_CLOSE, WM_CLOSE},
    {WM_SYSCOMMAND, WM_SYSCOMMAND},
}};

// A window whose painting never validates it must not hold the pump.
constexpr int kMostPaintsPerPump = 64;

}  // namespace

void PumpPaintOnly() {
  MSG message;
  for (const MessageRange& range : kUserInput) {
    while (PeekMessageW(&message, nullptr, range.first, range.last, PM_REMOVE)) {
    }
  }
  for (int i = 0; i < kMostPaintsPerPump; ++i) {
    if (!PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) break;
    DispatchMessageW(&message);
  }
}

}  // namespace orv::gui_win32
