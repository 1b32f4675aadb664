/*
 * Wires the program together: one state record, the modules that work on it, and the main window
 * that passes commands to them. The constructor builds the modules, then copies the platform's and
 * the options' port settings into the link state. The start directory and port name are still
 * unset at that point; MainWindow::OnInit fills them once the window opens.
 */
#include "app/application.h"

#include <utility>

#include "resources/main_window.h"

namespace orv::app {

// Members are initialised in the header's declaration order, so options_ and state_ exist before
// the modules built from them.
Application::Application(const platform::Platform& platform, ui::Desktop& desktop,
                         AppOptions options)
    : platform_(platform),
      desktop_(desktop),
      options_(std::move(options)),
      shell_(state_.shell, desktop),
      link_(state_.link, platform_, state_.shell.error_text, *this),
      protocol_(link_, shell_),
      setup_file_(state_.shell.start_directory, desktop),
      settings_editor_(shell_, protocol_, state_.form, state_.link),
      settings_backup_(shell_, state_.form),
      lock_functions_(shell_, protocol_, state_.form, state_.dialogs),
      log_file_(shell_, protocol_, state_.form),
      rpm_control_(shell_, protocol_, state_.form, state_.dialogs, setup_file_),
      devices_(shell_, options_.devices),
      isp_(state_.isp, link_, shell_),
      chip_service_(isp_, protocol_, shell_),
      update_file_(state_.update, desktop, setup_file_, state_.shell.start_directory),
      firmware_update_(shell_, protocol_, update_file_, state_.form, *platform.ticks),
      main_window_(*this) {
  link_.SetStopSource(options_.stop_source);
  // Start-up: how the parallel port can be reached.
  state_.link.direct_port_io = platform.direct_port_io;
  // Never true together with direct_port_io: the driver counts only where direct access is
  // missing.
  state_.link.port_driver_available = !platform.direct_port_io && platform.port_io != nullptr;
  state_.link.line_options = options_.line_options;
}

int Application::Run() {
  desktop_.RunModal(resources::MainWindowTemplate(), nullptr, main_window_);
  return 0;
}

void Application::DriverAccessFailed() {
  // One box per command is enough: the bit loop would otherwise show one
  // for every access before the window ends.
  if (!state_.shell.driver_error_shown) {
    // Set before the box opens, so a failure reported meanwhile adds no second one.
    state_.shell.driver_error_shown = true;
    desktop_.MessageBox(nullptr, "Error during driver access!", "Error", ui::Buttons::kOk);
  }
  if (ui::Window* window = shell_.current_window()) window->End(1);
}

}  // namespace orv::app
