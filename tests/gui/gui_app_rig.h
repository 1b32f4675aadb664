// The real application on the Qt desktop, on an emulated adapter and
// controller on the virtual clock, in a fresh start directory; the main
// window is shown without a modal loop so a test can drive it.
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>

#include "app/application.h"
#include "gui/qt_desktop.h"
#include "gui/qt_window.h"
#include "gui_test_support.h"
#include "resources/main_window.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"

namespace orv::gui::testing {

// Fails the running test, when it goes, if the controller's timing was
// broken.
class TimingVerdict {
 public:
  explicit TimingVerdict(const sim::Controller& controller) : controller_(controller) {}
  ~TimingVerdict() {
    if (controller_.timing().kept()) return;
    QTest::qFail(controller_.timing().Summary().c_str(), __FILE__, __LINE__);
  }
  TimingVerdict(const TimingVerdict&) = delete;
  TimingVerdict& operator=(const TimingVerdict&) = delete;

 private:
  const sim::Controller& controller_;
};

// Serial ports that open but have nothing plugged in: the lines float, so
// DSR never follows DTR.
class PortsWithoutAdapter final : public platform::SerialPorts {
 public:
  std::unique_ptr<platform::SerialPort> Open(std::string_view) override {
    return std::make_unique<EmptyPort>();
  }

 private:
  class EmptyPort final : public platform::SerialPort {
   public:
    bool GetConfig(platform::SerialConfig*) override { return true; }
    bool SetConfig(const platform::SerialConfig&) override { return true; }
    bool SetReadTimeouts(const platform::ReadTimeouts&) override { return true; }
    bool Escape(platform::LineEscape) override { return true; }
    bool SetLines(int, int) override { return true; }
    bool GetModemStatus(std::uint32_t* status) override {
      *status = 0;
      return true;
    }
  };
};

// The emulated adapter sits on `adapter_port`; every other COM port opens
// with nothing attached.
class AppRig {
 public:
  explicit AppRig(const std::string& adapter_port = "COM1", dialogs::DevicesSetup devices = {})
      : machine_(sim::DefaultControllerModel(), sim::TimeBase::kVirtual, adapter_port,
                 &empty_ports_) {
    app::AppOptions options;
    options.start_directory = dir_.path().toStdString();
    options.devices = std::move(devices);
    app_ = std::make_unique<app::Application>(machine_.platform(), desktop_, options);
    recorder_ = std::make_unique<RecordingHandler>(&app_->main_window_procedure());
  }

  // Writes `setup_port` into the setup file (none when empty) and shows the
  // main window after its initialisation.
  QtWindow& Open(const std::string& setup_port = "COM1") {
    if (!setup_port.empty()) WriteSetupFile(setup_port);
    main_ = std::make_unique<QtWindow>(resources::MainWindowTemplate(), *recorder_);
    main_->Init();
    main_->show();
    if (!QTest::qWaitForWindowExposed(main_.get())) qFatal("main window not exposed");
    return *main_;
  }

  std::string SetupFilePath() const { return dir_.filePath("dediriv.cfg").toStdString(); }
  void WriteSetupFile(const std::string& bytes) const {
    QFile file(QString::fromStdString(SetupFilePath()));
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the setup file");
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  std::string SetupFile() const {
    QFile file(QString::fromStdString(SetupFilePath()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
  }

  QtWindow& main() { return *main_; }
  QtDesktop& desktop() { return desktop_; }
  app::Application& app() { return *app_; }
  RecordingHandler& recorder() { return *recorder_; }
  sim::SimulatedMachine& machine() { return machine_; }

 private:
  QTemporaryDir dir_;
  PortsWithoutAdapter empty_ports_;
  sim::SimulatedMachine machine_;
  QtDesktop desktop_;
  std::unique_ptr<app::Application> app_;
  std::unique_ptr<RecordingHandler> recorder_;
  std::unique_ptr<QtWindow> main_;
  UnansweredBoxGuard unanswered_boxes_;
  TimingVerdict timing_{machine_.controller()};
};

}  // namespace orv::gui::testing
