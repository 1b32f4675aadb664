// The window's menu bar, with the keyboard reaching every entry.
//
// - F10 opens the first menu.
// - Left and Right from an open menu walk the whole bar. A command on the
//   bar itself ("Log File") has no menu to take the keys, so the bar takes
//   them while it is current: Left and Right go on to the next entries,
//   Return, Enter or Space run the command, Escape leaves the bar. The
//   control that had the focus gets it back.
#pragma once

#include <QMenuBar>
#include <QPointer>

class QKeyEvent;

namespace orv::gui {

class FormMenuBar final : public QMenuBar {
  Q_OBJECT

 public:
  // Takes F10 in `window`.
  explicit FormMenuBar(QWidget* window);

  void OpenFirstMenu();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool OnBarCommand() const;
  // Ends the walk as Escape does and gives the focus back.
  void Leave();
  void GiveFocusBack();

  QPointer<QWidget> return_focus_;
};

}  // namespace orv::gui
