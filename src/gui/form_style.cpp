/*
 * Delays the loading of two arrow icons until something draws or measures them. FormStyle answers
 * an arrow request with a QIcon around a DeferredIconEngine, and the engine's drawing and size
 * calls go through Icon(), which asks the base style once and keeps the answer. Other requests go
 * straight to the proxied style.
 */
#include "gui/form_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>

namespace orv::gui {
namespace {

// A style's standard icon, asked of the style when first needed.
class DeferredIconEngine final : public QIconEngine {
 public:
  DeferredIconEngine(const QStyle* style, QStyle::StandardPixmap which)
      : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  // Takes the loaded icon along, so that a copy made after the first use does not ask the style
  // again.
  QIconEngine* clone() const override {
    auto* copy = new DeferredIconEngine(style_, which_);
    copy->icon_ = icon_;
    copy->loaded_ = loaded_;
    return copy;
  }
  QString key() const override { return QStringLiteral("DeferredIconEngine"); }

 private:
  const QIcon& Icon() {
    if (!loaded_) {
      loaded_ = true;
      // The style may be gone by now; the icon then stays empty, and as loaded_ is already set no
      // later call tries again.
      if (const QStyle* style = style_.data(); style != nullptr)
        icon_ = style->standardIcon(which_);
    }
    return icon_;
  }

  QPointer<const QStyle> style_;
  QStyle::StandardPixmap which_;
  QIcon icon_;
  bool loaded_ = false;
};

bool IsExtensionArrow(QStyle::StandardPixmap icon) {
  return icon == QStyle::SP_ToolBarHorizontalExtensionButton ||
         icon == QStyle::SP_ToolBarVerticalExtensionButton;
}

}  // namespace

QIcon FormStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                              const QWidget* widget) const {
  if (option == nullptr && IsExtensionArrow(icon)) {
    // The engine must hold baseStyle(), not this style: asked through here, Icon() would get
    // another deferred icon, and drawing it would never end.
    return QIcon(new DeferredIconEngine(baseStyle(), icon));
  }
  return QProxyStyle::standardIcon(icon, option, widget);
}

void FormStyle::Install() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // setStyle makes the application the style's parent, which is how a second call finds the first
  // one's style.
  if (app == nullptr || app->findChild<FormStyle*>(QString(), Qt::FindDirectChildrenOnly)) return;
  QApplication::setStyle(new FormStyle);
}

}  // namespace orv::gui
