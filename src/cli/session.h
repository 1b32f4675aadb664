// One run's window session: the application on the headless window layer
// with the main window open, message boxes printed as lines, and the end of
// the run.
//
// The port: --port COMn is for this run only. It is chosen through the Port
// menu after the main window has opened, exactly as a user would, and the
// run ends without End, so the setup file keeps the port the window program
// uses. Without --port the run uses the setup file's port and ends with End,
// which writes back the same name. --simulate puts the emulator on the COM
// name it gives, else on --port, else on COM1, and uses that port for this
// run only; a setup file it has to create holds that port.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/application.h"
#include "cli/common_options.h"
#include "cli/environment.h"
#include "cli/forwarding_desktop.h"
#include "cli/message_lines.h"
#include "cli/outcome.h"
#include "cli/progress.h"
#include "cli/run_stop.h"
#include "ui/headless.h"

namespace orv::cli {

class Session {
 public:
  Session(Environment& env, const CommonOptions& options, platform::Platform& platform);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the main window and chooses the run's port; false when the port
  // selection failed (its message is printed).
  bool Open();
  // Closes the port as End does; see the header comment for the setup file.
  void Close();

  // Runs one user action and judges it (cli/outcome.h). `what` names the
  // step in our own lines: when the control does not take the action, when
  // a question was cancelled, or when the window showed no result.
  StepVerdict Step(std::string_view what, const std::function<bool()>& action,
                   const SuccessSignal& signal);
  // The same on another window's StatusField (a service dialog's steps).
  StepVerdict Step(std::string_view what, const std::function<bool()>& action,
                   const SuccessSignal& signal, const ui::HeadlessWindow& status_window);

  // The main Read (1149), which every service dialog needs first.
  bool ReadSettings();

  // Shows the main window's StatusField on a terminal while the logic waits.
  void ShowProgress();
  // Prints our own line, after a progress line has ended.
  void Note(std::string_view line);

  // True once a stop signal came: no further step runs.
  bool StopAsked() const { return stop_.asked(); }
  // Ends a run that a signal stopped: removes the update's temporary file,
  // leaves the lines idle, closes the port, prints what was and was not
  // done; returns the exit code (130 for SIGINT, 143 for SIGTERM).
  int EndStopped(bool at_once);

  Environment& env() { return env_; }
  app::Application& app() { return *app_; }
  ui::HeadlessDesktop& desktop() { return headless_; }
  ui::HeadlessWindow& main() { return *main_; }
  MessagePrinter& printer() { return printer_; }

 private:
  Environment& env_;
  std::string run_port_;  // empty: the setup file's
  ui::HeadlessDesktop headless_;
  ForwardingDesktop desktop_;
  MessagePrinter printer_;
  ProgressLine progress_;
  RunStop stop_;  // before app_: the application's logic polls it
  std::unique_ptr<app::Application> app_;
  ui::HeadlessWindow* main_ = nullptr;
};

}  // namespace orv::cli
