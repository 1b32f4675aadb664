// The classic group box: an etched frame with its title on the top line.
// Only a picture: it takes no focus and no clicks, and holds no controls
// (they are its siblings, placed by the template). Cheaper than a style
// sheet per QGroupBox, which would cost each window a style of its own.
#pragma once

#include <QString>
#include <QWidget>

namespace orv::gui {

class GroupFrame final : public QWidget {
  Q_OBJECT

 public:
  GroupFrame(const QString& title, QWidget* parent);

  const QString& title() const { return title_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
};

}  // namespace orv::gui
