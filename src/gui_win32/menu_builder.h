// A menu of resources/ as a Win32 menu bar: each entry a drop-down with its
// items (grayed as the data says), or a command on the bar itself.
#pragma once

#include "gui_win32/windows_api.h"
#include "resources/dialog_template.h"

namespace orv::gui_win32 {

// A new menu bar; the window it is set on destroys it with itself.
HMENU BuildMenuBar(const resources::Menu& menu);

// Whether `id` is an item of one of the menu's drop-downs (not a command on
// the bar): only those carry check marks.
bool IsDropDownItem(const resources::Menu& menu, int id);

}  // namespace orv::gui_win32
