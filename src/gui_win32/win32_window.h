// A window of the Win32 layer: a modal dialog box built from a dialog
// template (dialog_template_builder.h), with the template's menu set from
// its data and the window sized so that its client area below the menu bar
// has the template's size, and the program's icon (resource 1) in its title
// bar where the program has one.
//
// Contract with the core (ui::Window), as in every window layer:
// - Only the handler ends the window (End). Escape and the close box send
//   command 2 to it; Enter clicks the default button.
// - Buttons, check boxes and radios run their command on a click; a check
//   box toggles first. A program-checked radio keeps its check mark on a
//   click; grouped radios are kept exclusive by the dialog manager.
// - An edit that notifies changes runs its command on every change of its
//   text, by the user or by SetItemText; focus changes run nothing.
// - While the handler runs (OnInit, OnCommand) the window is busy: it takes
//   no command from the user and no close request, and shows the busy
//   cursor (busy_cursor.h). Commands that a handler causes itself
//   (SetItemText on a notifying edit) still run.
// - Repaint paints now what the program has changed since the last one,
//   the window's own loop being blocked by the command.
#pragma once

#include "gui_win32/windows_api.h"
#include "resources/dialog_template.h"
#include "ui/desktop.h"
#include "ui/window.h"

namespace orv::gui_win32 {

class Win32Window final : public ui::Window {
 public:
  Win32Window(const resources::DialogTemplate& dialog, ui::DialogHandler& handler);
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Builds the dialog box over `owner` (nullptr: none), runs the handler's
  // OnInit before it is shown and its commands until End. Returns End's
  // result, or 0 when the window could not be built.
  int RunModal(HWND owner);

  // ui::Window.
  int TemplateId() const override { return template_.id; }
  std::string ItemText(int id, std::size_t max_chars) const override;
  void SetItemText(int id, std::string_view text) override;
  void EnableItem(int id, bool enabled) override;
  bool IsItemEnabled(int id) const override;
  void CheckItem(int id, bool checked) override;
  bool IsItemChecked(int id) const override;
  bool Click(int id) override;
  void ComboAdd(int id, std::string_view text) override;
  void ComboSelect(int id, int index) override;
  int ComboSelection(int id) const override;
  void CheckMenuItem(int id, bool checked) override;
  bool IsMenuItemChecked(int id) const override;
  void Repaint() override;
  void End(int result) override;

  // The dialog box while it runs; nullptr before and after.
  HWND hwnd() const { return hwnd_; }
  bool busy() const { return busy_depth_ > 0; }
  bool ended() const { return ended_; }
  const resources::DialogTemplate& dialog_template() const { return template_; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnInitDialog();
  void FitToTemplate();
  void OnCommandMessage(WPARAM wparam, LPARAM lparam);
  // The template entry of control `id` and its window, or nullptr.
  const resources::Control* Find(int id) const;
  HWND Item(int id) const;
  // A command from the user: dropped while busy or after End.
  void UserCommand(int id);
  // Runs the handler with the window marked busy.
  void RunHandler(int id);

  const resources::DialogTemplate& template_;
  ui::DialogHandler& handler_;
  HWND hwnd_ = nullptr;
  int busy_depth_ = 0;
  bool ended_ = false;
  int end_result_ = 0;
  // Set while SetItemText changes an edit: its EN_CHANGE is the program's.
  bool setting_text_ = false;
  // The program changed a control since the last Repaint.
  bool changed_ = false;
};

}  // namespace orv::gui_win32
