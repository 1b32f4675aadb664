/*
 * Sets up the emulated machine, then the application on top of it, and opens the main window only
 * on request, so a test can change the machine or the files in between. Tearing down checks the
 * timing each controller recorded.
 */
#include "support/rig.h"

#include "resources/main_window.h"
#include "support/timing_kept.h"

namespace orv::testing {

Rig::Rig(RigOptions options)
    : options_(std::move(options)),
      second_ports_(options_.real_ports != nullptr ? options_.real_ports : &unplugged_),
      machine_(options_.model, sim::TimeBase::kVirtual, options_.adapter_port, &second_ports_) {
  if (options_.parallel_adapter) machine_.AttachParallelAdapter();
  // Set after AttachParallelAdapter, so a given port_io is the one in place when both options are
  // used.
  if (options_.port_io != nullptr) machine_.platform().port_io = options_.port_io;
  if (!options_.second_adapter_port.empty()) {
    second_controller_ = std::make_unique<sim::Controller>(options_.model);
    second_adapter_ =
        std::make_unique<sim::SerialAdapter>(*second_controller_, *machine_.virtual_clock());
    second_ports_.Attach(options_.second_adapter_port, *second_adapter_);
  }
  app::AppOptions app_options;
  app_options.start_directory = options_.start_directory.value_or(dir_.path());
  app_options.first_run_port = options_.first_run_port;
  app_options.line_options = options_.line_options;
  app_options.devices = options_.devices;
  app_ = std::make_unique<app::Application>(machine_.platform(), desktop_, app_options);
}

Rig::~Rig() {
  ExpectTimingKept(controller());
  if (second_controller_) ExpectTimingKept(*second_controller_);
}

ui::HeadlessWindow& Rig::OpenMainWindow() {
  // Goes into dir_ even when start_directory sends the application elsewhere; an empty setup_port
  // leaves the file out.
  if (!options_.setup_port.empty()) WriteBytes(SetupFilePath(), options_.setup_port);
  main_ = &desktop_.Open(resources::MainWindowTemplate(), app_->main_window_procedure());
  return *main_;
}

}  // namespace orv::testing
