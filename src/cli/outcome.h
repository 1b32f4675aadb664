// When a command of the command line has worked, decided from what the
// window shows, the same way for every command:
//
// A step (a button, a menu item, a dialog button) worked when
//   - it gave its success signal: the default beep, and where the window
//     shows a result in a StatusField, that text ("OK" after the main Read,
//     Write and the update; "ok" after the Lock Functions Read and Write);
//     Controller Info and the calibration signal success by their result box
//     instead ("Info:", "calibration successful!");
//   - and it showed no error box. Every message box with one OK button is an
//     error except warnings ("Warning:", "Warning!", which the window shows
//     on its way to a result) and the command's result boxes.
// A question (OK/Cancel) answered Cancel stops the command: it is refused.
//
// Exit codes (cli/exit_codes.h): 0 when every step worked; 1 when a step did
// not (the window's messages are on stderr, and a line of our own when the
// window showed none); 2 for bad usage or bad input, found before anything
// is sent to the controller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/headless.h"

namespace orv::cli {

struct SuccessSignal {
  bool beep = true;
  // The StatusField's text after the step, blanks trimmed; empty: not looked at.
  std::string_view status;
  // Captions of boxes that are the step's result; one of them must appear.
  std::vector<std::string_view> result_captions;

  // No error box is all that is asked (clicks of the form, Calculate, ...).
  static SuccessSignal Quiet() { return {false, {}, {}}; }
  static SuccessSignal Beep() { return {true, {}, {}}; }
  static SuccessSignal BeepAndStatus(std::string_view status) { return {true, status, {}}; }
  static SuccessSignal ResultBox(std::vector<std::string_view> captions) {
    return {false, {}, std::move(captions)};
  }
};

struct StepVerdict {
  bool worked = false;
  bool cancelled = false;    // a question was answered Cancel
  bool error_shown = false;  // the window explained the failure itself
  std::vector<ui::DesktopEvent> result_boxes;
};

bool IsWarningCaption(std::string_view caption);

// Judges the desktop events of one step and the StatusField text after it.
StepVerdict Judge(const std::vector<ui::DesktopEvent>& events, std::string_view status_after,
                  const SuccessSignal& signal);

// The desktop events from its construction on.
class StepWatch {
 public:
  explicit StepWatch(const ui::HeadlessDesktop& desktop)
      : desktop_(desktop), start_(desktop.transcript().size()) {}
  std::vector<ui::DesktopEvent> Events() const;

 private:
  const ui::HeadlessDesktop& desktop_;
  std::size_t start_;
};

}  // namespace orv::cli
