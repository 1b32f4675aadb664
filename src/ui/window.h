// The window interface through which all program logic reaches windows.
//
// Controls are addressed by their template id (resources/control_ids.h).
// Calls on an id the window does not have do nothing and read as empty,
// unchecked, disabled and "no selection", as a window system does.
// Texts are UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv::ui {

inline constexpr int kNoSelection = -1;

class Window {
 public:
  virtual ~Window() = default;

  // The template this window was built from.
  virtual int TemplateId() const = 0;

  // At most `max_chars` characters of the control's text.
  virtual std::string ItemText(int id, std::size_t max_chars) const = 0;
  // Setting an edit's text by program runs its change command when the
  // control notifies changes and the text differs.
  virtual void SetItemText(int id, std::string_view text) = 0;
  virtual void EnableItem(int id, bool enabled) = 0;
  virtual bool IsItemEnabled(int id) const = 0;
  virtual void CheckItem(int id, bool checked) = 0;
  virtual bool IsItemChecked(int id) const = 0;

  // Combo boxes. A sorted box inserts at its sorted position.
  virtual void ComboAdd(int id, std::string_view text) = 0;
  virtual void ComboSelect(int id, int index) = 0;
  // kNoSelection while no item is selected or the typed text is no item.
  virtual int ComboSelection(int id) const = 0;

  // A click as the user makes it on a button, check box or radio button: a
  // check box toggles and a grouped radio button checks itself (the others
  // of its group uncheck), then the control's command runs, also while
  // another command runs. False, and nothing done, when the control is
  // missing, hidden, disabled or of another kind.
  virtual bool Click(int id) = 0;

  virtual void CheckMenuItem(int id, bool checked) = 0;
  virtual bool IsMenuItemChecked(int id) const = 0;

  // Repaints the window now (the logic blocks the event loop otherwise).
  virtual void Repaint() = 0;
  // Ends a modal window; its modal run returns `result`.
  virtual void End(int result) = 0;
};

}  // namespace orv::ui
