/*
 * Chooses the dialog font, measures it into two base units and scales template coordinates by
 * them.
 */
#include "gui/dialog_units.h"

#include <QFontMetrics>
#include <QString>

namespace orv::gui {
namespace {

constexpr const char* kDialogFontFamily = "DejaVu Sans";
constexpr const char* kAverageSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// a * b / c, rounded to the nearest integer (all operands positive here).
int MulDiv(int a, int b, int c) { return (a * b + c / 2) / c; }

}  // namespace

QFont DialogFont(const resources::DialogTemplate& dialog) {
  QFont font(kDialogFontFamily);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(dialog.font_points > 0 ? dialog.font_points : 8);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int sample_width = metrics.horizontalAdvance(QString::fromLatin1(kAverageSample));
  // The sample has 52 letters, so dividing by 26 gives twice the average width, and the rest
  // halves it with rounding: 380 pixels give 14, then 7.
  base_x_ = (sample_width / 26 + 1) / 2;
  base_y_ = metrics.height();
}

int DialogUnits::X(int units) const { return MulDiv(units, base_x_, 4); }
int DialogUnits::Y(int units) const { return MulDiv(units, base_y_, 8); }

QRect DialogUnits::ToPixels(const resources::Rect& rect) const {
  const int left = X(rect.x);
  const int top = Y(rect.y);
  // The width is the distance between converted edges: with base_x_ 7, x 2 and width 1 give 5 - 4
  // = 1, where X(1) alone is 2.
  return QRect(left, top, X(rect.x + rect.width) - left, Y(rect.y + rect.height) - top);
}

QSize DialogUnits::ToPixels(int width, int height) const { return QSize(X(width), Y(height)); }

}  // namespace orv::gui
