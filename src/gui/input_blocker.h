// While it lives, drops every user input event (mouse, keys, wheel, touch,
// shortcuts, context menus, drag and drop) and every close request before
// any window sees them.
#pragma once

#include <QObject>

namespace orv::gui {

class InputBlocker final : public QObject {
 public:
  InputBlocker();
  ~InputBlocker() override;
  InputBlocker(const InputBlocker&) = delete;
  InputBlocker& operator=(const InputBlocker&) = delete;

  static bool IsBlocked(int event_type);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace orv::gui
