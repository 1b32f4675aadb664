// Reading the controller's settings into the main window: the main settings
// or one model memory. Identifies the controller first (set up with the
// transmitter, a ControllerType this form handles, no newer PC program
// needed) and leaves the VersionWord that marks the settings as read.
#pragma once

#include "link/link_state.h"
#include "protocol/parameter_map.h"
#include "protocol/setup_protocol.h"
#include "settings/form_state.h"
#include "shell/shell.h"
#include "ui/window.h"

namespace orv::settings {

class SettingsReader {
 public:
  SettingsReader(shell::Shell& shell, protocol::SetupProtocol& protocol, FormState& form,
                 const link::LinkState& link)
      : shell_(shell), protocol_(protocol), form_(form), link_(link) {}

  // Fills the form of `window` (the main window) from `source`. Shows its
  // outcome in the StatusField and in message boxes.
  void ReadSettings(ui::Window& window, protocol::Block source);

 private:
  void PrepareForm(ui::Window& window, protocol::Block source);
  // Cells 12, 15, 32, 33, 31, 35 and the memory's chopping code; false
  // after showing why the controller is refused.
  bool Identify(ui::Window& window, protocol::Block source);
  void ShowPulseWidths(ui::Window& window);
  void ShowBatteryType(ui::Window& window);
  void ShowMotorControl(ui::Window& window, protocol::Block source);
  void ShowRpmControl(ui::Window& window, protocol::Block source);
  void ShowLowVoltage(ui::Window& window, protocol::Block source);
  void ShowPowerAndCounters(ui::Window& window, protocol::Block source);
  void Fail(const char* text);
  int Read(int cell) { return protocol_.ReadCell(cell); }

  shell::Shell& shell_;
  protocol::SetupProtocol& protocol_;
  FormState& form_;
  const link::LinkState& link_;
};

}  // namespace orv::settings
