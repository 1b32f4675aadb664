// The program's widget style: the platform's own, with the tool-bar
// extension arrows loaded only when first drawn.
//
// Every menu bar builds a hidden extension button for when its items do not
// fit, and the style's icon for it is read from image files; reading the
// first image file loads every image-format plugin there is. The window's
// menu bar always fits, so that cost bought nothing at start-up. The icon
// handed out now draws the very same images, read on first use.
#pragma once

#include <QProxyStyle>

namespace orv::gui {

class FormStyle final : public QProxyStyle {
  Q_OBJECT

 public:
  FormStyle() = default;

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;

  // Makes FormStyle the application's style unless it is already.
  static void Install();
};

}  // namespace orv::gui
