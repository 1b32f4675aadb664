/*
 * Pushes and pops the wait cursor on Qt's stack of override cursors, so these objects must end in
 * the reverse order of their creation.
 */
#include "gui/busy_cursor.h"

#include <QApplication>
#include <QCursor>

namespace orv::gui {
namespace {

bool BusyShows() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

}  // namespace

BusyCursor::BusyCursor() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
  QApplication::restoreOverrideCursor();
}

UserTurn::UserTurn() : was_busy_(BusyShows()) {
  if (was_busy_) QApplication::restoreOverrideCursor();
}

UserTurn::~UserTurn() {
  // Puts back only what the constructor took off.
  if (was_busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
}

}  // namespace orv::gui
