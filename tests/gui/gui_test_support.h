// Helpers shared by the window-layer tests: a handler that records what it
// is asked to do, and a watcher that answers the next message box.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <string>
#include <vector>

#include "ui/desktop.h"
#include "ui/window.h"

namespace orv::gui::testing {

// Records every command; runs `on_command` (when set) inside it. Forwards to
// `next` when given, so a real procedure can be watched too.
class RecordingHandler final : public ui::DialogHandler {
 public:
  explicit RecordingHandler(ui::DialogHandler* next = nullptr) : next_(next) {}

  void OnInit(ui::Window& window) override {
    ++inits;
    if (on_init) on_init(window);
    if (next_ != nullptr) next_->OnInit(window);
  }
  void OnCommand(ui::Window& window, int id) override {
    commands.push_back(id);
    if (on_command) on_command(window, id);
    if (next_ != nullptr) next_->OnCommand(window, id);
  }

  int inits = 0;
  std::vector<int> commands;
  std::function<void(ui::Window&)> on_init;
  std::function<void(ui::Window&, int)> on_command;

 private:
  ui::DialogHandler* next_;
};

// What a message box showed.
struct SeenBox {
  bool seen = false;
  QString caption;
  // The title the window system is given (Qt puts the program's name in
  // place of an empty one).
  QString window_title;
  QString text;
  QString informative;  // the detail under the text
  QPixmap picture;      // the box as it was drawn
  QWidget* parent = nullptr;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::StandardButtons buttons;
  int width = 0;
  bool busy_cursor = false;  // over the program while the box was up
};

// How many BoxWatchers wait for a message box now.
inline int& WaitingBoxWatchers() {
  static int waiting = 0;
  return waiting;
}

// Waits (polling the event loop) for the next message box, writes down what
// it shows and presses `press` on it.
class BoxWatcher {
 public:
  explicit BoxWatcher(QMessageBox::StandardButton press = QMessageBox::Ok) : press_(press) {
    ++WaitingBoxWatchers();
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  ~BoxWatcher() {
    if (!box_.seen) --WaitingBoxWatchers();
  }
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  const SeenBox& box() const { return box_; }

 private:
  void Poll() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* message = qobject_cast<QMessageBox*>(widget);
      if (message == nullptr || !message->isVisible()) continue;
      timer_.stop();
      box_.seen = true;
      --WaitingBoxWatchers();
      box_.caption = message->windowTitle();
      if (message->windowHandle() != nullptr) box_.window_title = message->windowHandle()->title();
      box_.text = message->text();
      box_.informative = message->informativeText();
      box_.picture = message->grab();
      box_.parent = message->parentWidget();
      box_.format = message->textFormat();
      box_.buttons = message->standardButtons();
      box_.width = message->width();
      box_.busy_cursor = QApplication::overrideCursor() != nullptr &&
                         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
      if (QAbstractButton* button = message->button(press_)) button->click();
      return;
    }
  }

  QMessageBox::StandardButton press_;
  QTimer timer_;
  SeenBox box_;
};

// Fails the running test at once on a message box that no BoxWatcher waits
// for (a broken link's "no connection!") and closes it, Cancel where it has
// one, so that the test does not wait in the box until its time-out.
class UnansweredBoxGuard {
 public:
  UnansweredBoxGuard() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [] { Poll(); });
    timer_.start();
  }

 private:
  static void Poll() {
    if (WaitingBoxWatchers() > 0) return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* message = qobject_cast<QMessageBox*>(widget);
      if (message == nullptr || !message->isVisible()) continue;
      const QByteArray what =
          ("a message box nobody answers: " + message->windowTitle() + ": " + message->text())
              .toUtf8();
      QTest::qFail(what.constData(), __FILE__, __LINE__);
      QAbstractButton* button = message->button(QMessageBox::Cancel);
      if (button == nullptr) button = message->button(QMessageBox::Ok);
      if (button != nullptr) {
        button->click();
      } else {
        message->reject();
      }
      return;
    }
  }

  QTimer timer_;
};

// Waits (polling the event loop) for the next file dialog, writes down its
// title and filters, and types `path` into it and accepts it, or cancels it
// when `path` is empty.
class FileDialogWatcher {
 public:
  explicit FileDialogWatcher(QString path) : path_(std::move(path)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }

  bool seen() const { return seen_; }
  const QString& title() const { return title_; }
  const QStringList& filters() const { return filters_; }

 private:
  void Poll() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      timer_.stop();
      seen_ = true;
      title_ = dialog->windowTitle();
      filters_ = dialog->nameFilters();
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      if (path_.isEmpty() || name == nullptr) {
        QMetaObject::invokeMethod(dialog, "reject");
        return;
      }
      // The whole path typed into the name field, as a user may.
      name->setText(path_);
      QMetaObject::invokeMethod(dialog, "accept");
      return;
    }
  }

  QString path_;
  QTimer timer_;
  bool seen_ = false;
  QString title_;
  QStringList filters_;
};

}  // namespace orv::gui::testing
