/*
 * Decides from a step's desktop events and the status text whether it worked. StepWatch cuts the
 * step's events out of the whole transcript, and Judge sorts the boxes before testing them against
 * the expected signal.
 */
#include "cli/outcome.h"

#include <algorithm>

#include "shell/text_format.h"

namespace orv::cli {

bool IsWarningCaption(std::string_view caption) {
  return caption == "Warning:" || caption == "Warning!";
}

StepVerdict Judge(const std::vector<ui::DesktopEvent>& events, std::string_view status_after,
                  const SuccessSignal& signal) {
  StepVerdict verdict;
  bool beeped = false;
  for (const ui::DesktopEvent& event : events) {
    if (event.kind == ui::DesktopEvent::Kind::kBeep) beeped = true;
    if (event.kind != ui::DesktopEvent::Kind::kMessageBox) continue;
    // Tested first, so a box with an expected caption is never taken for an error or a question.
    const bool is_result = std::find(signal.result_captions.begin(), signal.result_captions.end(),
                                     event.caption) != signal.result_captions.end();
    if (is_result) {
      verdict.result_boxes.push_back(event);
    } else if (event.buttons == ui::Buttons::kOkCancel) {
      if (event.answer == ui::Answer::kCancel) verdict.cancelled = true;
    } else if (!IsWarningCaption(event.caption)) {
      verdict.error_shown = true;
    }
  }
  // An empty part of the signal demands nothing. With a beep and "OK" expected, a status of " OK "
  // passes, but not without the beep.
  verdict.worked = !verdict.error_shown && !verdict.cancelled && (!signal.beep || beeped) &&
                   (signal.status.empty() || shell::TrimBlanks(status_after) == signal.status) &&
                   (signal.result_captions.empty() || !verdict.result_boxes.empty());
  return verdict;
}

std::vector<ui::DesktopEvent> StepWatch::Events() const {
  const std::vector<ui::DesktopEvent>& all = desktop_.transcript();
  // A copy, so events added to the transcript later do not change it.
  return std::vector<ui::DesktopEvent>(all.begin() + static_cast<std::ptrdiff_t>(start_),
                                       all.end());
}

}  // namespace orv::cli
