// The program on an emulated machine with its main window open, in a start
// directory of its own whose setup file names COM1, where the emulated
// adapter sits. The directory goes again with the object.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/application.h"
#include "resources/main_window.h"
#include "sim/simulated_machine.h"
#include "ui/headless.h"

namespace orv::bench {

class BenchProgram {
 public:
  // `name` tells the start directories of the benchmarks apart.
  BenchProgram(sim::ControllerModel model, sim::TimeBase time_base, const std::string& name)
      : machine_(std::move(model), time_base, "COM1"),
        dir_(std::filesystem::temp_directory_path() /
             ("orventa-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "dediriv.cfg", std::ios::binary) << "COM1";
    app::AppOptions options;
    options.start_directory = dir_.string();
    app_ = std::make_unique<app::Application>(machine_.platform(), desktop_, options);
    window_ = &desktop_.Open(resources::MainWindowTemplate(), app_->main_window_procedure());
  }
  ~BenchProgram() {
    app_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  BenchProgram(const BenchProgram&) = delete;
  BenchProgram& operator=(const BenchProgram&) = delete;

  ui::HeadlessWindow& window() { return *window_; }
  sim::Controller& controller() { return machine_.controller(); }
  ui::HeadlessDesktop& desktop() { return desktop_; }

 private:
  sim::SimulatedMachine machine_;
  ui::HeadlessDesktop desktop_;
  std::filesystem::path dir_;
  std::unique_ptr<app::Application> app_;
  ui::HeadlessWindow* window_ = nullptr;
};

}  // namespace orv::bench
