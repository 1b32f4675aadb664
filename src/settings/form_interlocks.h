// The settings form's interlocks: the buttons that the program itself keeps
// exclusive (chopping frequency, low-voltage behaviour, battery type), the
// automatic threshold boxes, the LiPo count and the RPM control switch.
// They change check marks, enabled states, field texts, the CutoffThreshold
// and the LipoCount only; they never talk to the controller.
#pragma once

#include "settings/form_state.h"
#include "shell/shell.h"
#include "ui/window.h"

namespace orv::settings {

class FormInterlocks {
 public:
  FormInterlocks(shell::Shell& shell, FormState& form) : shell_(shell), form_(form) {}

  // The command of one of the form's interlocked controls; false for any
  // other id.
  bool OnCommand(ui::Window& window, int id);

  void ChoppingClicked(ui::Window& window, int id);
  void IgnoreClicked(ui::Window& window);
  void CutoffModeClicked(ui::Window& window, int id);  // "reduce power", "switch off"
  void NicdThresholdClicked(ui::Window& window);
  void LipoThresholdClicked(ui::Window& window);
  void NicdBatteryClicked(ui::Window& window);
  void LipoBatteryClicked(ui::Window& window);
  void LipoCountChanged(ui::Window& window);
  void RpmControlClicked(ui::Window& window);

 private:
  // False after "Read values first!".
  bool SettingsRead();
  void SelectBattery(ui::Window& window, bool lipo, bool blank_fields);

  shell::Shell& shell_;
  FormState& form_;
};

}  // namespace orv::settings
