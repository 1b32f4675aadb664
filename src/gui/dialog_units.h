// Dialog units to pixels, measured from the dialog font the way the window
// system measures it: a horizontal unit is a quarter of the font's average
// character width (over "A".."Z" and "a".."z", rounded), a vertical unit an
// eighth of its height. Both edges of a rectangle are converted, so
// neighbouring controls meet exactly as they do in the template.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

#include "resources/dialog_template.h"

namespace orv::gui {

// The sans font every window of ours uses, at the template's point size.
QFont DialogFont(const resources::DialogTemplate& dialog);

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int base_x, int base_y) : base_x_(base_x), base_y_(base_y) {}

  int X(int units) const;
  int Y(int units) const;
  QRect ToPixels(const resources::Rect& rect) const;
  QSize ToPixels(int width, int height) const;

  int base_x() const { return base_x_; }
  int base_y() const { return base_y_; }

 private:
  int base_x_;
  int base_y_;
};

}  // namespace orv::gui
