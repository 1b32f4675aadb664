// The cursor over the program's windows while a command runs.
//
// A command drops the user's input until it returns (it waits on the
// controller); the busy cursor shows that over the window whose handler
// runs. Where the command waits for the user instead (a message box, a
// dialog, the file chooser: the window is disabled meanwhile), the cursors
// are the normal ones.
#pragma once

#include "gui_win32/windows_api.h"

namespace orv::gui_win32 {

// While it lives, the busy cursor shows; afterwards the window under the
// mouse sets its own cursor again at once, not at the next mouse move.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Shows the busy cursor now (after the user's turn in a running command).
void ShowBusyCursor();

// The answer to WM_SETCURSOR of a window whose handler is running: true
// when it showed the busy cursor (the window takes input), false to leave
// the message to the dialog manager.
bool ShowBusyCursorOver(HWND window);

}  // namespace orv::gui_win32
