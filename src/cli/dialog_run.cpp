/*
 * Queues the script for the dialog before triggering the command that opens it, because the modal
 * run happens inside that step. The result joins the script's own answer with the step's verdict.
 */
#include "cli/dialog_run.h"

#include <string>

namespace orv::cli {

bool RunServiceDialog(Session& session, std::string_view what, int template_id,
                      const std::function<bool()>& open,
                      const std::function<bool(ui::HeadlessWindow&)>& script) {
  bool opened = false;
  bool worked = false;
  session.desktop().QueueDialogScript(template_id, [&](ui::HeadlessWindow& dialog) {
    opened = true;
    worked = script(dialog);
  });
  const StepVerdict verdict = session.Step(what, open, SuccessSignal::Quiet());
  // The callback never ran. A note is added only when no error box has already given the reason.
  if (!opened) {
    if (!verdict.error_shown) session.Note("orventa: " + std::string(what) + ": no dialog opened");
    return false;
  }
  return worked && verdict.worked;
}

}  // namespace orv::cli
