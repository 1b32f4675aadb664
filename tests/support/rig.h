// The test rig: the real application with the headless window layer, on an
// emulated adapter and controller, on the virtual clock, in a fresh start
// directory.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "sim/controller_file.h"
#include "sim/emulated_ports.h"
#include "sim/simulated_machine.h"
#include "support/temp_dir.h"
#include "ui/headless.h"

namespace orv::testing {

struct RigOptions {
  sim::ControllerModel model = sim::DefaultControllerModel();
  std::string adapter_port = "COM1";  // where the emulated adapter sits
  std::string setup_port = "COM1";    // the port name the setup file holds; "" = no file
  bool parallel_adapter = false;
  // What the program reaches the parallel port's registers through instead
  // of the emulated adapter itself (a ppdev device in front of it).
  platform::PortIo* port_io = nullptr;
  // A second adapter, with a controller of its own, on this COM name.
  std::string second_adapter_port;
  // Serves the COM names that have no emulated adapter (real ports).
  platform::SerialPorts* real_ports = nullptr;
  // How a serial port's lines are driven.
  link::LineOptions line_options;
  // Overrides the fresh temporary start directory (a missing one, say).
  std::optional<std::string> start_directory;
  // AppOptions::first_run_port.
  std::string first_run_port;
  // AppOptions::devices.
  dialogs::DevicesSetup devices;
};

// The ports with nothing emulated on them, in place of the real ones: each
// Open is recorded and fails, with kUnpluggedReason after the COM name.
inline constexpr std::string_view kUnpluggedReason = ": nothing is plugged in";
class UnpluggedPorts final : public platform::SerialPorts {
 public:
  std::unique_ptr<platform::SerialPort> Open(std::string_view com_name) override {
    asked.emplace_back(com_name);
    return nullptr;
  }
  std::string OpenFailure() const override {
    return asked.empty() ? std::string() : asked.back() + std::string(kUnpluggedReason);
  }
  std::vector<std::string> asked;
};

class Rig {
 public:
  explicit Rig(RigOptions options = {});
  // Fails the test when a controller's timing was broken.
  ~Rig();

  // Writes the setup file and opens the main window.
  ui::HeadlessWindow& OpenMainWindow();

  sim::SimulatedMachine& machine() { return machine_; }
  sim::Controller& controller() { return machine_.controller(); }
  sim::SerialAdapter& adapter() { return machine_.serial_adapter(); }
  // The second adapter and its controller (second_adapter_port set).
  sim::SerialAdapter& second_adapter() { return *second_adapter_; }
  sim::Controller& second_controller() { return *second_controller_; }
  sim::VirtualClock& clock() { return *machine_.virtual_clock(); }
  ui::HeadlessDesktop& desktop() { return desktop_; }
  app::Application& app() { return *app_; }
  link::Link& link() { return app_->link(); }
  link::LinkState& link_state() { return app_->state().link; }
  ui::HeadlessWindow& main() { return *main_; }
  const TempDir& dir() const { return dir_; }
  std::string SetupFilePath() const { return dir_.File("dediriv.cfg"); }
  // The COM names the program tried to open that no emulated adapter serves
  // (without real_ports).
  const std::vector<std::string>& unplugged_opens() const { return unplugged_.asked; }

 private:
  RigOptions options_;
  TempDir dir_;
  UnpluggedPorts unplugged_;
  sim::EmulatedSerialPorts second_ports_;
  sim::SimulatedMachine machine_;
  std::unique_ptr<sim::Controller> second_controller_;
  std::unique_ptr<sim::SerialAdapter> second_adapter_;
  ui::HeadlessDesktop desktop_;
  std::unique_ptr<app::Application> app_;
  ui::HeadlessWindow* main_ = nullptr;
};

}  // namespace orv::testing
