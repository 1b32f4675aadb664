#include "support/rig.h"

#include "resources/main_window.h"

namespace orv::testing {

Rig::Rig(RigOptions options)
    : options_(std::move(options)),
      machine_(options_.model, sim::TimeBase::kVirtual, options_.adapter_port) {
  if (options_.parallel_adapter) machine_.AttachParallelAdapter();
  app::AppOptions app_options;
  app_options.start_directory = dir_.path();
  app_ = std::make_unique<app::Application>(machine_.platform(), desktop_, app_options);
}

ui::HeadlessWindow& Rig::OpenMainWindow() {
  if (!options_.setup_port.empty()) WriteBytes(dir_.File("dediriv.cfg"), options_.setup_port);
  main_ = &desktop_.Open(resources::MainWindowTemplate(), app_->main_window_procedure());
  return *main_;
}

}  // namespace orv::testing
