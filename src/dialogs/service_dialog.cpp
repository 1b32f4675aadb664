/*
 * Small helpers that give the service dialogs the same behaviour from opening to closing. A dialog
 * passes the opening check first, then runs its commands through one wrapper that stops on a line
 * failure. Reports go either to a message box or to the main window's status field, which is
 * blanked again on closing.
 */
#include "dialogs/service_dialog.h"

#include "protocol/line_failure.h"
#include "resources/control_ids.h"
#include "shell/text_format.h"

namespace orv::dialogs {

bool MayOpenServiceDialog(shell::Shell& shell, const settings::FormState& form, ui::Window& main) {
  shell.SetCurrentWindow(&main);
  if (form.SettingsRead()) return true;
  shell.Message(nullptr, "Read values first!", "Error!");
  return false;
}

void RunDialogCommand(shell::Shell& shell, link::Link& link, const std::function<void()>& command) {
  shell.BeginCommand();
  protocol::RunStoppingOnLineFailure(link, shell, command);
}

void ShowSecondWritingError(shell::Shell& shell) {
  shell.Message(nullptr, "writing error!", "Error!");
}

void ShowOnMainStatus(shell::Shell& shell, std::string_view text) {
  ui::Window* main = shell.main_window();
  // Without a main window the text is dropped, so CloseClearingMainStatus still goes on to end its
  // dialog.
  if (main == nullptr) return;
  main->SetItemText(res::kStatusField, text);
  main->EnableItem(res::kStatusField, false);
  main->Repaint();
}

void CloseClearingMainStatus(shell::Shell& shell, ui::Window& window, int id) {
  ShowOnMainStatus(shell, " ");
  window.End(id);
}

int ReadFieldNumber(const ui::Window& window, int id, std::size_t max_chars, int width) {
  // With max_chars 5 and width 3, a field holding "12345" reads as 123.
  return shell::ScanInt(window.ItemText(id, max_chars), width).value_or(0);
}

}  // namespace orv::dialogs
