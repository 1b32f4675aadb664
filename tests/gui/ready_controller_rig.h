// The real application on the Qt desktop with a ready controller file (of
// src/sim/controllers) behind the emulated adapter on COM1, on the virtual
// clock; user input as real mouse clicks and key presses; a script for the
// next modal dialog; and screenshots when ORVENTA_SCREENSHOT_DIR is set.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "gui/qt_desktop.h"
#include "gui/qt_window.h"
#include "gui_app_rig.h"
#include "resources/main_window.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"

namespace orv::gui::testing {

// A controller file of src/sim/controllers, with some cells changed.
inline sim::ControllerModel ReadyController(const std::string& file,
                                            std::initializer_list<std::pair<int, int>> cells) {
  std::string error;
  std::optional<sim::ControllerModel> model = sim::LoadControllerFile(
      std::string(ORVENTA_SOURCE_DIR) + "/src/sim/controllers/" + file, &error);
  if (!model) qFatal("controller file %s: %s", file.c_str(), error.c_str());
  for (auto [cell, value] : cells)
    model->cells[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(value);
  return *model;
}

class ReadyControllerRig {
 public:
  explicit ReadyControllerRig(const std::string& file,
                              std::initializer_list<std::pair<int, int>> cells = {})
      : machine_(ReadyController(file, cells), sim::TimeBase::kVirtual, "COM1", &empty_ports_) {
    app::AppOptions options;
    options.start_directory = dir_.path().toStdString();
    app_ = std::make_unique<app::Application>(machine_.platform(), desktop_, options);
  }

  // The setup file names COM1; the main window is initialised and shown.
  QtWindow& Open() {
    std::ofstream(dir_.filePath("dediriv.cfg").toStdString(), std::ios::binary) << "COM1";
    main_ =
        std::make_unique<QtWindow>(resources::MainWindowTemplate(), app_->main_window_procedure());
    main_->Init();
    main_->show();
    if (!QTest::qWaitForWindowExposed(main_.get())) qFatal("main window not exposed");
    return *main_;
  }

  QtWindow& main() { return *main_; }
  QtDesktop& desktop() { return desktop_; }
  app::Application& app() { return *app_; }
  settings::FormState& form() { return app_->state().form; }
  sim::Controller& controller() { return machine_.controller(); }
  std::uint8_t cell(int address) {
    return controller().model().cells[static_cast<std::size_t>(address)];
  }

 private:
  QTemporaryDir dir_;
  PortsWithoutAdapter empty_ports_;
  sim::SimulatedMachine machine_;
  QtDesktop desktop_;
  std::unique_ptr<app::Application> app_;
  std::unique_ptr<QtWindow> main_;
  UnansweredBoxGuard unanswered_boxes_;
  TimingVerdict timing_{machine_.controller()};
};

// Cells read and written, in wire order: "R12", "W18=4" (handshakes left out).
inline std::vector<std::string> Traffic(const sim::Controller& controller) {
  std::vector<std::string> traffic;
  for (const sim::DecodedCommand& command : controller.log()) {
    if (command.kind == sim::DecodedCommand::Kind::kRead) {
      traffic.push_back("R" + std::to_string(command.cell));
    } else if (command.kind == sim::DecodedCommand::Kind::kWrite) {
      traffic.push_back("W" + std::to_string(command.cell) + "=" + std::to_string(command.value));
    }
  }
  return traffic;
}

// The typed widget of a control; a missing or other kind of control ends
// the program, since every test below relies on the template's kinds.
template <typename T>
T* Widget(const QtWindow& window, int id) {
  T* widget = qobject_cast<T*>(window.control(id));
  if (widget == nullptr) qFatal("control %d missing or of another kind", id);
  return widget;
}

inline QString Text(const QtWindow& window, int id) {
  if (auto* combo = qobject_cast<QComboBox*>(window.control(id))) return combo->currentText();
  return Widget<QLineEdit>(window, id)->text();
}

// A left click in the middle of the control, as the user makes it.
inline void Click(const QtWindow& window, int id) {
  QWidget* widget = window.control(id);
  if (widget == nullptr) qFatal("control %d missing", id);
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Replaces the edit's text the way the user does: select all, then type.
inline void TypeInto(const QtWindow& window, int id, const QString& text) {
  auto* edit = Widget<QLineEdit>(window, id);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, text);
}

// Opens the drop-down list with the keyboard and clicks the item. (A list
// opened by a mouse press ignores clicks for a double-click interval.)
inline void PickComboItem(const QtWindow& window, int id, int index) {
  auto* combo = Widget<QComboBox>(window, id);
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
  QAbstractItemView* list = combo->view();
  if (!list->isVisible()) qFatal("drop-down list of %d did not open", id);
  const QRect item = list->visualRect(list->model()->index(index, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
}

// Runs `script` on the next modal window with `template_id` as soon as its
// modal loop runs (polled from the event loop). A window the script leaves
// open (it failed half-way) is ended, so the test does not hang in it.
class ModalScript {
 public:
  ModalScript(const QtDesktop& desktop, int template_id, std::function<void(QtWindow&)> script)
      : desktop_(desktop), template_id_(template_id), script_(std::move(script)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }

  bool ran() const { return ran_; }

 private:
  void Poll() {
    for (QtWindow* window : desktop_.running()) {
      if (window->TemplateId() != template_id_ || window->ended() || !window->isVisible()) {
        continue;
      }
      timer_.stop();
      ran_ = true;
      script_(*window);
      if (!window->ended()) window->End(0);
      return;
    }
  }

  const QtDesktop& desktop_;
  int template_id_;
  std::function<void(QtWindow&)> script_;
  QTimer timer_;
  bool ran_ = false;
};

// Opening a service dialog before any Read of the settings: the box "Read
// values first!" (caption "Error!"), no dialog and no traffic.
inline void CheckRefusedBeforeAnyRead(const char* controller_file, int dialog_template,
                                      const std::function<void(QtWindow& main)>& open) {
  ReadyControllerRig rig(controller_file);
  QtWindow& main = rig.Open();
  main.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&main));
  ModalScript script(rig.desktop(), dialog_template, [](QtWindow&) {});
  BoxWatcher watcher;
  open(main);
  QVERIFY(watcher.box().seen);
  QCOMPARE(watcher.box().caption, QString("Error!"));
  QCOMPARE(watcher.box().text, QString("Read values first!"));
  QVERIFY(!script.ran());
  QVERIFY(rig.controller().log().empty());
}

// With ORVENTA_SCREENSHOT_DIR set, saves what the window shows (menu bar
// and client area) as <dir>/<name>.png.
inline bool SaveScreenshot(QWidget& window, const QString& name) {
  const QString dir = qEnvironmentVariable("ORVENTA_SCREENSHOT_DIR");
  if (dir.isEmpty()) return true;
  QCoreApplication::processEvents();
  return window.grab().save(QDir(dir).filePath(name + ".png"));
}

}  // namespace orv::gui::testing
