// A window of the browser layer: the dialog template drawn as HTML in the
// page (web_window_library.js), every control at its dialog-unit
// rectangle, the template's menu as the window's own menu bar.
//
// Contract with the core (ui::Window), as in the other window layers:
// - Only the handler ends the window (End). Escape and the close box send
//   command 2 to it; Enter clicks the default button.
// - Buttons, check boxes and radios run their command on a click; a check
//   box toggles first. A program-checked radio keeps its check mark on a
//   click; grouped radios are kept exclusive by the window.
// - An edit that notifies changes runs its command on every change of its
//   text, by the user or by SetItemText.
// - While the handler runs the window is busy: the page takes no command
//   from the user (every window is inert, the busy cursor shows). Commands
//   that a handler causes itself still run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "resources/dialog_template.h"
#include "ui/desktop.h"
#include "ui/window.h"

namespace orv::gui_web {

class WebWindow final : public ui::Window {
 public:
  // Draws the window (hidden) over `owner` (nullptr: none).
  WebWindow(const resources::DialogTemplate& dialog, ui::DialogHandler& handler,
            const WebWindow* owner);
  ~WebWindow() override;
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  // Runs the handler's OnInit, then shows the window.
  void Init();
  // Gives the window to the user until it ends, running each command.
  void RunUntilEnded();

  int handle() const { return handle_; }
  bool ended() const { return ended_; }
  int end_result() const { return end_result_; }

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

 private:
  const resources::Control* Find(int id) const;
  std::string Text(int id) const;
  void SetText(int id, const std::string& text);
  void ShowComboItems(int id);
  // Runs the handler with the window marked busy.
  void RunHandler(int id);

  const resources::DialogTemplate& template_;
  ui::DialogHandler& handler_;
  int handle_ = 0;
  std::map<int, std::vector<std::string>> combo_items_;
  std::map<int, bool> menu_checks_;
  int busy_depth_ = 0;
  bool ended_ = false;
  int end_result_ = 0;
};

}  // namespace orv::gui_web
