// The Lock Functions dialog (template 1203): locks the controller's RC
// setup and its test program, bits 0 and 1 of the lock cell 13. Its Read
// also identifies the controller and refreshes the VersionWord, the
// FeatureByte and the main window's version field.
#pragma once

#include "dialogs/dialogs_state.h"
#include "protocol/setup_protocol.h"
#include "settings/form_state.h"
#include "shell/shell.h"
#include "ui/desktop.h"

namespace orv::dialogs {

class LockFunctionsDialog final : public ui::DialogHandler {
 public:
  LockFunctionsDialog(shell::Shell& shell, protocol::SetupProtocol& protocol,
                      settings::FormState& form, DialogsState& state)
      : shell_(shell), protocol_(protocol), form_(form), state_(state) {}

  // Main window command 1202: runs the dialog modally over `main`, or
  // refuses with "Read values first!".
  void Open(ui::Window& main);

  void OnInit(ui::Window&) override {}
  void OnCommand(ui::Window& window, int id) override;

 private:
  void Read(ui::Window& window);
  void Write(ui::Window& window);

  shell::Shell& shell_;
  protocol::SetupProtocol& protocol_;
  settings::FormState& form_;
  DialogsState& state_;
};

}  // namespace orv::dialogs
