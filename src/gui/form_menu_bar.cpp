#include "gui/form_menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>

namespace orv::gui {

FormMenuBar::FormMenuBar(QWidget* window) : QMenuBar(window) {
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
  connect(f10, &QShortcut::activated, this, &FormMenuBar::OpenFirstMenu);
}

void FormMenuBar::OpenFirstMenu() {
  if (!actions().isEmpty()) setActiveAction(actions().first());
}

bool FormMenuBar::OnBarCommand() const {
  return activeAction() != nullptr && activeAction()->menu() == nullptr;
}

void FormMenuBar::keyPressEvent(QKeyEvent* event) {
  const bool on_command = OnBarCommand() && hasFocus();
  if (on_command) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space: {
        QAction* command = activeAction();
        Leave();
        command->trigger();
        return;
      }
      case Qt::Key_Escape:
        Leave();
        return;
      default:
        break;
    }
  }
  // Also the Left and Right keys an open menu hands on to its bar.
  QMenuBar::keyPressEvent(event);
  if (OnBarCommand()) {
    if (!hasFocus()) {
      return_focus_ = QApplication::focusWidget();
      setFocus(Qt::MenuBarFocusReason);
    }
  } else if (on_command) {
    // A menu is open again and takes the keys itself.
    GiveFocusBack();
  }
  event->accept();
}

void FormMenuBar::focusOutEvent(QFocusEvent* event) {
  QMenuBar::focusOutEvent(event);
  // A click elsewhere ends the walk over a bar command.
  if (OnBarCommand() && QApplication::focusWidget() != nullptr &&
      QApplication::focusWidget() != this) {
    return_focus_ = nullptr;
    Leave();
  }
}

void FormMenuBar::Leave() {
  // The bar's own Escape ends its walk, so no menu opens on the next hover.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QMenuBar::keyPressEvent(&escape);
  GiveFocusBack();
}

void FormMenuBar::GiveFocusBack() {
  QPointer<QWidget> target = return_focus_;
  return_focus_ = nullptr;
  if (target != nullptr && hasFocus()) target->setFocus(Qt::MenuBarFocusReason);
}

}  // namespace orv::gui
