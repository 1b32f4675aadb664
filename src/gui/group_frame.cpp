#include "gui/group_frame.h"

#include <QPainter>

namespace orv::gui {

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
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(frame.translated(1, 1));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(frame);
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
