// The application object: owns the program-wide state record and the
// modules that work on it, and is the main window's procedure.
#pragma once

#include <string>
#include <vector>

#include "app/main_window.h"
#include "dialogs/devices_dialog.h"
#include "dialogs/dialogs_state.h"
#include "dialogs/lock_functions.h"
#include "dialogs/log_file.h"
#include "dialogs/rpm_control.h"
#include "firmware/chip_service.h"
#include "firmware/firmware_update.h"
#include "firmware/isp_connection.h"
#include "firmware/isp_programmer.h"
#include "firmware/update_file.h"
#include "firmware/update_state.h"
#include "link/link.h"
#include "platform/platform.h"
#include "protocol/setup_protocol.h"
#include "settings/form_state.h"
#include "settings/settings_backup.h"
#include "settings/settings_editor.h"
#include "shell/setup_file.h"
#include "shell/shell.h"
#include "ui/desktop.h"

namespace orv::app {

struct AppOptions {
  // Empty: the process's working directory at start-up.
  std::string start_directory;
  // Further places of the help document, after the start directory.
  std::vector<std::string> help_directories;
  // The port a start without a setup file selects ("COM1".."COM8", the
  // emulator's under --simulate); empty: the setup file's own default.
  std::string first_run_port;
  // How serial lines are driven.
  link::LineOptions line_options;
  // Asks running commands to stop (the command line's signals); none: never.
  link::StopSource* stop_source = nullptr;
  // What the Port menu's Devices dialog lists and where it keeps the
  // mapping; without them it says so.
  dialogs::DevicesSetup devices;
};

// The program-wide state record; each module owns its part.
struct AppState {
  shell::ShellState shell;
  link::LinkState link;
  settings::FormState form;
  dialogs::DialogsState dialogs;
  firmware::IspConnection isp;
  firmware::UpdateState update;
};

class Application final : public link::LinkHost {
 public:
  Application(const platform::Platform& platform, ui::Desktop& desktop, AppOptions options = {});
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Program entry: runs the main window modally until it ends; returns 0.
  int Run();
  // The main window's procedure, for a window layer that runs it itself.
  ui::DialogHandler& main_window_procedure() { return main_window_; }

  AppState& state() { return state_; }
  const AppOptions& options() const { return options_; }
  const platform::Platform& platform() const { return platform_; }
  ui::Desktop& desktop() { return desktop_; }

  // The modules, in the order they are built.
  shell::Shell& shell() { return shell_; }
  link::Link& link() { return link_; }
  protocol::SetupProtocol& protocol() { return protocol_; }
  shell::SetupFile& setup_file() { return setup_file_; }
  settings::SettingsEditor& settings_editor() { return settings_editor_; }
  settings::SettingsBackup& settings_backup() { return settings_backup_; }
  dialogs::LockFunctionsDialog& lock_functions() { return lock_functions_; }
  dialogs::LogFileDialog& log_file() { return log_file_; }
  dialogs::RpmControlDialog& rpm_control() { return rpm_control_; }
  dialogs::DevicesDialog& devices() { return devices_; }
  firmware::IspProgrammer& isp() { return isp_; }
  firmware::ChipService& chip_service() { return chip_service_; }
  firmware::UpdateFile& update_file() { return update_file_; }
  firmware::FirmwareUpdate& firmware_update() { return firmware_update_; }

  // Called at the start of each command of a window.
  void BeginCommand() { shell_.BeginCommand(); }

  // LinkHost.
  void DriverAccessFailed() override;
  void WhileWaiting() override { desktop_.KeepPainting(); }
  void ExplainPortFailure(std::string_view reason) override { shell_.SetErrorDetail(reason); }

 private:
  const platform::Platform& platform_;
  ui::Desktop& desktop_;
  AppOptions options_;
  AppState state_;
  shell::Shell shell_;
  link::Link link_;
  protocol::SetupProtocol protocol_;
  shell::SetupFile setup_file_;
  settings::SettingsEditor settings_editor_;
  settings::SettingsBackup settings_backup_;
  dialogs::LockFunctionsDialog lock_functions_;
  dialogs::LogFileDialog log_file_;
  dialogs::RpmControlDialog rpm_control_;
  dialogs::DevicesDialog devices_;
  firmware::IspProgrammer isp_;
  firmware::ChipService chip_service_;
  firmware::UpdateFile update_file_;
  firmware::FirmwareUpdate firmware_update_;
  // Last: it dispatches to all the modules above.
  MainWindow main_window_;
};

}  // namespace orv::app
