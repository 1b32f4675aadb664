// The shell's part of the program-wide state and the services every
// command uses: the status display, the common failure display and the
// window whose command talks to the controller.
#pragma once

#include <string>
#include <string_view>

#include "ui/desktop.h"
#include "ui/window.h"

namespace orv::shell {

inline constexpr std::size_t kErrorTextChars = 199;   // 200 with its terminator
inline constexpr std::size_t kStatusTextChars = 203;  // 204 with its terminator

struct ShellState {
  std::string start_directory;
  ui::Window* main_window = nullptr;
  ui::Window* current_window = nullptr;
  std::string error_text;
  // Why ErrorText's failure happened, shown beside it: the device and what
  // the system said. "" when nothing more is known; a new ErrorText clears it.
  std::string error_detail;
  std::string status_text;
  // A driver access failure has been shown during this command.
  bool driver_error_shown = false;
};

class Shell {
 public:
  Shell(ShellState& state, ui::Desktop& desktop) : state_(state), desktop_(desktop) {}

  ShellState& state() { return state_; }
  ui::Desktop& desktop() { return desktop_; }
  ui::Window* main_window() { return state_.main_window; }
  ui::Window* current_window() { return state_.current_window; }
  void SetCurrentWindow(ui::Window* window) { state_.current_window = window; }
  // Called at the start of each command of a window: the next driver
  // access failure is shown again.
  void BeginCommand() { state_.driver_error_shown = false; }

  // ErrorText and StatusText, cut to their sizes. A new ErrorText has no
  // detail until SetErrorDetail gives one.
  void SetErrorText(std::string_view text);
  void SetErrorDetail(std::string_view detail) { state_.error_detail = std::string(detail); }
  void SetStatusText(std::string_view text);

  // Shows StatusText in the StatusField of the CurrentWindow.
  void ShowStatus();
  // Shows ErrorText in a box owned by the main window; leaves the
  // StatusField blank and disabled.
  void ReportFailure();
  // Shows ErrorText, with its detail, in a box with the caption given.
  void ShowErrorText(ui::Window* owner, std::string_view caption = "Error");

  // The StatusField of the CurrentWindow: text, enabled state, repaint.
  void SetStatusField(std::string_view text);
  void EnableStatusField(bool enabled);
  void RepaintCurrent();
  // Blank and disabled, repainted: as a stopped command leaves it.
  void ClearStatusField();

  // A message box with one OK button.
  void Message(ui::Window* owner, std::string_view text, std::string_view caption);

 private:
  ShellState& state_;
  ui::Desktop& desktop_;
};

}  // namespace orv::shell
