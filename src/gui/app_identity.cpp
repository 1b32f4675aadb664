/*
 * Gives the Qt application its name, desktop file name and window icon, the icon being rendered
 * from the embedded SVG once per listed size.
 */
#include "gui/app_identity.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "gui/app_icon_svg.h"

namespace orv::gui {
namespace {

// The sizes taskbars, switchers and title bars ask for.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

QIcon AppIcon() {
  QSvgRenderer renderer{QByteArray(kAppIconSvg)};
  QIcon icon;
  // An SVG that does not load gives an empty icon, not an error.
  if (!renderer.isValid()) return icon;
  for (const int size : kIconSizes) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // Painting must be finished before the pixmap is handed on.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

void ClaimDesktopIdentity() {
  QCoreApplication::setApplicationName(QString::fromLatin1(kWindowClass));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
  QApplication::setWindowIcon(AppIcon());
}

}  // namespace orv::gui
