// "Save Settings As..." and "Load Settings..." of the main window's File
// menu: the settings form in a JSON file of named fields, the very file
// `orventa read --json` prints and `orventa write` takes.
//
// Both need the settings read first ("Read values first!", caption
// "Error!"), so that the form holds what the connected controller has.
// Neither talks to the controller: a loaded file is in the form only, until
// the user presses Write. After a model memory's Read both work on the
// fields a memory holds, as `orventa read --memory` and `write --memory` do.
#pragma once

#include "settings/form_state.h"
#include "shell/shell.h"
#include "ui/window.h"

namespace orv::settings {

class SettingsBackup {
 public:
  SettingsBackup(shell::Shell& shell, const FormState& form) : shell_(shell), form_(form) {}

  // Asks for a file name and stores the form as shown in `window`; a box
  // says why when the file cannot be written.
  void Save(ui::Window& window);
  // Asks for a file, checks all of it, then fills the form as the user
  // would (clicks, typing, picks), so the interlocks run. A file that does
  // not fit leaves the form as it is, and a box names the field; a control
  // that will not take its change (disabled) stops the filling there, and
  // a box names its field.
  void Load(ui::Window& window);

 private:
  bool SettingsRead();
  void Refuse(const char* what, const std::string& reason);

  shell::Shell& shell_;
  const FormState& form_;
};

}  // namespace orv::settings
