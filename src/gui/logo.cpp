#include "gui/logo.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace orv::gui {
namespace {

constexpr int kSmallestPixels = 6;

QFont LogoFont(int pixels) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(pixels);
  return font;
}

// Measured on the device painted on: a font's engine is kept per device.
int Advance(const QString& text, int pixels, QPaintDevice* device) {
  return QFontMetrics(LogoFont(pixels), device).horizontalAdvance(text);
}

// The size for `text` in `width`: `largest` if it fits there, else the size
// the width at `largest` points to (advances grow with the size), smaller
// still if that does not fit; never below kSmallestPixels. Every size tried
// costs a font engine, and the one picked is the one painted with.
int FittingSize(const QString& text, qreal width, int largest, QPaintDevice* device) {
  const int advance = Advance(text, largest, device);
  if (advance <= width || largest <= kSmallestPixels) return largest;
  int size = qBound(kSmallestPixels, static_cast<int>(largest * width / advance), largest - 1);
  while (size > kSmallestPixels && Advance(text, size, device) > width) --size;
  return size;
}

}  // namespace

QPixmap PaintLogo(const QSize& size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  if (size.isEmpty()) return pixmap;

  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);

  QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
  fill.setColorAt(0.0, QColor(0x1f, 0x4e, 0x9a));
  fill.setColorAt(1.0, QColor(0x0b, 0x24, 0x52));
  painter.setPen(QPen(QColor(0x06, 0x14, 0x30), 1.0));
  painter.setBrush(fill);
  painter.drawRoundedRect(frame, size.height() / 5.0, size.height() / 5.0);

  // A flash on the left: the speed controller's spark.
  const qreal h = frame.height();
  const qreal x0 = frame.left() + h * 0.2;
  QPainterPath flash;
  flash.moveTo(x0 + h * 0.35, frame.top() + h * 0.12);
  flash.lineTo(x0 + h * 0.05, frame.top() + h * 0.55);
  flash.lineTo(x0 + h * 0.28, frame.top() + h * 0.55);
  flash.lineTo(x0 + h * 0.12, frame.top() + h * 0.88);
  flash.lineTo(x0 + h * 0.48, frame.top() + h * 0.42);
  flash.lineTo(x0 + h * 0.25, frame.top() + h * 0.42);
  flash.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xff, 0xc8, 0x2e));
  painter.drawPath(flash);

  // The name beside it, as large as fits.
  const QRectF text_box(x0 + h * 0.55, frame.top(), frame.right() - x0 - h * 0.6, h);
  const QString name = QStringLiteral("ORVENTA");
  const int largest = qMax(kSmallestPixels, static_cast<int>(h * 0.42));
  painter.setFont(LogoFont(FittingSize(name, text_box.width(), largest, &pixmap)));
  painter.setPen(Qt::white);
  painter.drawText(text_box, Qt::AlignCenter, name);
  return pixmap;
}

}  // namespace orv::gui
