// The settings editor: reading and writing the main settings and the model
// memories, and the form's interlocks, behind the main window's commands.
#pragma once

#include "link/link_state.h"
#include "protocol/setup_protocol.h"
#include "settings/form_interlocks.h"
#include "settings/form_state.h"
#include "settings/settings_reader.h"
#include "settings/settings_writer.h"
#include "shell/shell.h"
#include "ui/window.h"

namespace orv::settings {

class SettingsEditor {
 public:
  SettingsEditor(shell::Shell& shell, protocol::SetupProtocol& protocol, FormState& form,
                 const link::LinkState& link)
      : reader_(shell, protocol, form, link),
        writer_(shell, protocol, form),
        interlocks_(shell, form) {}

  // Runs the main window's command `id` when it is one of the editor's
  // (Read, Write, model memories, interlocked controls); false otherwise.
  bool OnCommand(ui::Window& window, int id);

  SettingsReader& reader() { return reader_; }
  SettingsWriter& writer() { return writer_; }
  FormInterlocks& interlocks() { return interlocks_; }

 private:
  SettingsReader reader_;
  SettingsWriter writer_;
  FormInterlocks interlocks_;
};

}  // namespace orv::settings
