/*
 * Builds a menu bar from the menu data and tells which ids sit in its drop-downs. An entry with a
 * command id goes on the bar as a plain command, and BuildMenuBar skips its items; without one it
 * becomes a popup.
 */
#include "gui_win32/menu_builder.h"

#include "gui_win32/wide_text.h"

namespace orv::gui_win32 {

HMENU BuildMenuBar(const resources::Menu& menu) {
  HMENU bar = CreateMenu();
  for (const resources::MenuEntry& entry : menu.entries) {
    const std::wstring title = Widen(entry.title);
    if (entry.command_id != 0) {
      AppendMenuW(bar, MF_STRING, static_cast<UINT_PTR>(entry.command_id), title.c_str());
      continue;
    }
    HMENU drop_down = CreatePopupMenu();
    for (const resources::MenuItem& item : entry.items) {
      if (item.id == 0) {
        AppendMenuW(drop_down, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      const UINT flags = MF_STRING | (item.grayed ? MF_GRAYED : MF_ENABLED);
      AppendMenuW(drop_down, flags, static_cast<UINT_PTR>(item.id), Widen(item.text).c_str());
    }
    // From here the bar owns the drop-down and destroys it with itself.
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(drop_down), title.c_str());
  }
  return bar;
}

bool IsDropDownItem(const resources::Menu& menu, int id) {
  for (const resources::MenuEntry& entry : menu.entries) {
    for (const resources::MenuItem& item : entry.items) {
      // Separators have id 0, so a query for 0 must not match them.
      if (item.id != 0 && item.id == id) return true;
    }
  }
  return false;
}

}  // namespace orv::gui_win32
