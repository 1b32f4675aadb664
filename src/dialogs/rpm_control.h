// The RPM-Control dialog (template 1209): sets up the controller's RPM
// control from the motor's pole count, the gearbox ratio and the desired
// rotor speed; on ControllerType 0x21 also the speed control's P and I.
// Pole count and gear ratio live in the setup file and are reloaded by
// every Read, Calculate and Write.
#pragma once

#include "dialogs/dialogs_state.h"
#include "dialogs/rpm_figures.h"
#include "protocol/setup_protocol.h"
#include "settings/form_state.h"
#include "shell/setup_file.h"
#include "shell/shell.h"
#include "ui/desktop.h"

namespace orv::dialogs {

class RpmControlDialog final : public ui::DialogHandler {
 public:
  RpmControlDialog(shell::Shell& shell, protocol::SetupProtocol& protocol,
                   settings::FormState& form, DialogsState& state, shell::SetupFile& setup_file)
      : shell_(shell), protocol_(protocol), form_(form), state_(state), setup_file_(setup_file) {}

  // Main window command 1210: blanks the main window's max. frequency and
  // runs the dialog modally over `main`, or refuses with
  // "Read values first!".
  void Open(ui::Window& main);

  void OnInit(ui::Window& window) override;
  void OnCommand(ui::Window& window, int id) override;

 private:
  void Read(ui::Window& window);
  void Calculate(ui::Window& window);
  void Write(ui::Window& window);
  void SaveInput(ui::Window& window);

  void ReloadMotorData(ui::Window& window);
  void ShowFigures(ui::Window& window, const RpmFigures& figures);
  void BlankFigures(ui::Window& window);
  // False, with the refusal shown, for a ControllerType without an RPM
  // control word conversion.
  bool HasConversion();

  shell::Shell& shell_;
  protocol::SetupProtocol& protocol_;
  settings::FormState& form_;
  DialogsState& state_;
  shell::SetupFile& setup_file_;
  // The dialog while it runs; it may become the CurrentWindow.
  ui::Window* window_ = nullptr;
};

}  // namespace orv::dialogs
