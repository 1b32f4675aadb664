// The Log File dialog (template 1226): shows the controller's cut-off
// counters, resets the shown values and writes them back. Each counter
// written also goes into the main window's form, whose Write would
// otherwise send the counters of its own Read again.
#pragma once

#include "protocol/setup_protocol.h"
#include "settings/form_state.h"
#include "shell/shell.h"
#include "ui/desktop.h"

namespace orv::dialogs {

class LogFileDialog final : public ui::DialogHandler {
 public:
  LogFileDialog(shell::Shell& shell, protocol::SetupProtocol& protocol,
                const settings::FormState& form)
      : shell_(shell), protocol_(protocol), form_(form) {}

  // Main window command 1227: runs the dialog modally over `main`, or
  // refuses with "Read values first!".
  void Open(ui::Window& main);

  void OnInit(ui::Window&) override {}
  void OnCommand(ui::Window& window, int id) override;

 private:
  void Read(ui::Window& window);
  void Reset(ui::Window& window);
  void Write(ui::Window& window);
  void FollowInMainForm(int field, int value);

  shell::Shell& shell_;
  protocol::SetupProtocol& protocol_;
  const settings::FormState& form_;
};

}  // namespace orv::dialogs
