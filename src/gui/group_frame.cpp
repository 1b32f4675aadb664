#include "gui/group_frame.h"

#include <QPainter>

namespace orv::gui {
namespace {

// The pixels of drawRect(rect) with a one-pixel pen, as four filled lines:
// the stroker a pen goes through costs more than the rest of the frame.
void Outline(QPainter& painter, const QRect& rect, const QColor& color) {
  const int right = rect.left() + rect.width();
  const int bottom = rect.top() + rect.height();
  painter.fillRect(QRect(rect.left(), rect.top(), rect.width() + 1, 1), color);
  painter.fillRect(QRect(rect.left(), bottom, rect.width() + 1, 1), color);
  painter.fillRect(QRect(rect.left(), rect.top() + 1, 1, rect.height() - 1), color);
  painter.fillRect(QRect(right, rect.top() + 1, 1, rect.height() - 1), color);
}

}  // namespace

GroupFrame::GroupFrame(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(title);
}

void GroupFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  const int top = metrics.height() / 2;
  // Etched: a dark line with a light one beside it.
  const QRect frame(0, top, width() - 2, height() - top - 2);
  Outline(painter, frame.translated(1, 1), palette().color(QPalette::Light));
  Outline(painter, frame, palette().color(QPalette::Mid));
  if (title_.isEmpty()) return;

  const int gap = metrics.averageCharWidth() / 2;
  const QRect text(metrics.averageCharWidth() + gap, 0, metrics.horizontalAdvance(title_) + 2 * gap,
                   metrics.height());
  painter.fillRect(text, palette().color(backgroundRole()));
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(text, Qt::AlignCenter, title_);
}

}  // namespace orv::gui
