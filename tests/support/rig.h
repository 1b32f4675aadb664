// The test rig: the real application with the headless window layer, on an
// emulated adapter and controller, on the virtual clock, in a fresh start
// directory.
#pragma once

#include <memory>
#include <string>

#include "app/application.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"
#include "support/temp_dir.h"
#include "ui/headless.h"

namespace orv::testing {

struct RigOptions {
  sim::ControllerModel model = sim::DefaultControllerModel();
  std::string adapter_port = "COM1";  // where the emulated adapter sits
  std::string setup_port = "COM1";    // the port name the setup file holds
  bool parallel_adapter = false;
};

class Rig {
 public:
  explicit Rig(RigOptions options = {});

  // Writes the setup file and opens the main window.
  ui::HeadlessWindow& OpenMainWindow();

  sim::SimulatedMachine& machine() { return machine_; }
  sim::Controller& controller() { return machine_.controller(); }
  sim::VirtualClock& clock() { return *machine_.virtual_clock(); }
  ui::HeadlessDesktop& desktop() { return desktop_; }
  app::Application& app() { return *app_; }
  ui::HeadlessWindow& main() { return *main_; }
  const TempDir& dir() const { return dir_; }

 private:
  RigOptions options_;
  TempDir dir_;
  sim::SimulatedMachine machine_;
  ui::HeadlessDesktop desktop_;
  std::unique_ptr<app::Application> app_;
  ui::HeadlessWindow* main_ = nullptr;
};

}  // namespace orv::testing
