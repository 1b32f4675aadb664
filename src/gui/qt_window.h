// A window of the Qt layer: a QDialog built from a dialog template, every
// control at its dialog-unit rectangle, the template's menu as the window's
// own menu bar.
//
// Contract with the core (ui::Window):
// - Only the handler ends the window (End). Escape and the close box send
//   command 2 to it; Enter clicks the default button.
// - Buttons, check boxes and radios run their command on a click; a check
//   box toggles first. A program-checked radio keeps its check mark on a
//   click; grouped radios are kept exclusive by the window.
// - An edit shows a text the program sets from its start.
// - An edit that notifies changes runs its command on every change of its
//   text, by the user or by SetItemText; focus changes run nothing.
// - While the handler runs (OnInit, OnCommand) the window is busy: it takes
//   no command from the user and no close request. Commands that a handler
//   causes itself (SetItemText on a notifying edit) still run. The busy
//   cursor shows over the program's windows meanwhile.
#pragma once

#include <QDialog>
#include <map>

#include "gui/dialog_units.h"
#include "resources/dialog_template.h"
#include "ui/desktop.h"
#include "ui/window.h"

class QAction;
class QButtonGroup;
class QMenuBar;

namespace orv::gui {

class QtWindow final : public QDialog, public ui::Window {
  Q_OBJECT

 public:
  QtWindow(const resources::DialogTemplate& dialog, ui::DialogHandler& handler,
           QWidget* owner = nullptr);
  ~QtWindow() override;

  // Runs the handler's OnInit (before the window is shown).
  void Init();
  // Delivers a command as the window system would (ignored while busy or
  // after End).
  void Command(int id);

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

  bool busy() const { return busy_depth_ > 0; }
  bool ended() const { return ended_; }
  int end_result() const { return end_result_; }

  // What tests and tools look at.
  const resources::DialogTemplate& dialog_template() const { return template_; }
  const DialogUnits& units() const { return units_; }
  QWidget* control(int id) const;
  QAction* menu_action(int id) const;
  QMenuBar* menu_bar() const { return menu_bar_; }
  // The client area (below the menu bar) that the controls sit in.
  QWidget* client() const { return client_; }

 public slots:
  void accept() override {}
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Item {
    const resources::Control* control = nullptr;
    QWidget* widget = nullptr;
  };

  void BuildControls();
  void BuildMenu();
  QWidget* CreateControl(const resources::Control& control);
  const Item* Find(int id) const;
  // A command from the user: dropped while the handler runs.
  void UserCommand(int id);
  // Runs the handler with the window marked busy.
  void RunHandler(int id);

  const resources::DialogTemplate& template_;
  ui::DialogHandler& handler_;
  DialogUnits units_;
  QMenuBar* menu_bar_ = nullptr;
  QWidget* client_ = nullptr;
  std::map<int, Item> items_;
  std::map<int, QButtonGroup*> radio_groups_;
  std::map<int, QAction*> menu_items_;    // items of the drop-downs
  std::map<int, QAction*> bar_commands_;  // commands on the bar itself
  int busy_depth_ = 0;
  bool ended_ = false;
  int end_result_ = 0;
  bool centred_ = false;
};

}  // namespace orv::gui
