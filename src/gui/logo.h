// The program's logo (bitmap 156), painted in code at any size.
#pragma once

#include <QPixmap>
#include <QSize>

namespace orv::gui {

QPixmap PaintLogo(const QSize& size);

}  // namespace orv::gui
