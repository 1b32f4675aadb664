// What the three service dialogs share: the opening check, how a command
// runs, the report of a failed write, the main window's status field and
// reading numbers from fields.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "link/link.h"
#include "settings/form_state.h"
#include "shell/shell.h"
#include "ui/window.h"

namespace orv::dialogs {

// The first step of every opening command: the main window becomes the
// CurrentWindow. Without settings read (VersionWord above 40000) shows
// "Read values first!" and returns false.
bool MayOpenServiceDialog(shell::Shell& shell, const settings::FormState& form, ui::Window& main);

// Runs one command of a dialog (its OnCommand) as a command of its own
// (Shell::BeginCommand), inside protocol::RunStoppingOnLineFailure: a line
// call that fails stops it, and the dialog stays open.
void RunDialogCommand(shell::Shell& shell, link::Link& link, const std::function<void()>& command);

// WriteCell has shown "writing error!" already; the dialog repeats it so
// the user cannot miss that the controller now holds something else.
void ShowSecondWritingError(shell::Shell& shell);

// Puts `text` into the main window's StatusField, leaves the field in its
// resting (disabled) state and repaints the main window.
void ShowOnMainStatus(shell::Shell& shell, std::string_view text);

// OK or Cancel of a dialog that reports in the main window's StatusField:
// blanks the field, then ends the dialog with `id`.
void CloseClearingMainStatus(shell::Shell& shell, ui::Window& window, int id);

// The number at the start of the first `max_chars` characters of the
// field, read with field width `width` ("%<width>d"); 0 when the text does
// not begin with a number.
int ReadFieldNumber(const ui::Window& window, int id, std::size_t max_chars, int width);

// Command ids arrive with notification bits above the low 16.
inline int CommandId(int id) {
  return id & 0xFFFF;
}

}  // namespace orv::dialogs
