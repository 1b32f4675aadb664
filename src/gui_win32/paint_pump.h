// The pump that keeps the windows painted while a command waits on the
// controller: it answers the messages other threads and the system send,
// paints every window that needs it, and drops the user's input (keys,
// mouse, the close box, the system menu) instead of keeping it for after
// the command. Other posted messages stay queued.
#pragma once

namespace orv::gui_win32 {

void PumpPaintOnly();

}  // namespace orv::gui_win32
