/*
 * Filters events for the whole application from construction to destruction. Types that IsBlocked
 * lists are stopped before their receiver; the rest, such as paint and timer events, pass, so
 * windows still repaint.
 */
#include "gui/input_blocker.h"

#include <QCoreApplication>
#include <QEvent>

namespace orv::gui {

InputBlocker::InputBlocker() {
  // Without an application object there is nothing to filter, and the blocker does nothing.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool InputBlocker::IsBlocked(int event_type) {
  switch (static_cast<QEvent::Type>(event_type)) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

bool InputBlocker::eventFilter(QObject*, QEvent* event) {
  if (!IsBlocked(event->type())) return false;
  // Whoever sent the event may look at its accepted flag: a close request left accepted would
  // count as agreed to, and the window would close.
  event->ignore();
  return true;
}

}  // namespace orv::gui
