/*
 * Drives the application through its own windows. Open creates the main window and picks the port,
 * Step runs an action and judges it by the events and status text it leaves, and Close or
 * EndStopped finishes the run. Open has to come first, because Step and the progress hook use
 * main_. Notes, judged steps and printed message lines first break the progress line, so that they
 * do not run into it.
 */
#include "cli/session.h"

#include <cstdio>
#include <ostream>

#include "link/stop_request.h"
#include "machine/machine.h"
#include "resources/control_ids.h"
#include "resources/main_window.h"

namespace orv::cli {

using namespace orv::res;

Session::Session(Environment& env, const CommonOptions& options, platform::Platform& platform)
    : env_(env),
      run_port_(options.machine.simulate ? options.machine.simulate_port : options.port),
      desktop_(headless_),
      printer_(env, options.yes),
      progress_(env.err),
      stop_(env.stop_signals) {
  headless_.SetAnswerer(printer_.AsAnswerer());
  printer_.SetBeforeLine([this] { progress_.Break(); });
  // A first run on the emulator leaves its port, not a real default one, in
  // the setup file it creates.
  app::AppOptions app_options = machine::ApplicationOptions(options.machine);
  // The application keeps this pointer and polls it, so a stop request reaches its logic even in
  // the middle of a step.
  app_options.stop_source = &stop_;
  app_ = std::make_unique<app::Application>(platform, desktop_, app_options);
  // The factory is set before Open chooses a port, so that the chosen port already uses it.
  if (env.line_backend_factory) app_->link().SetPortBackendFactory(env.line_backend_factory);
}

Session::~Session() {
  Close();
}

bool Session::Open() {
  main_ = &headless_.Open(resources::MainWindowTemplate(), app_->main_window_procedure());
  if (run_port_.empty()) return true;
  // The digit after "COM" selects the menu item: "COM3" gives '3' - '1' = 2, two past the COM1
  // item. This needs a one-digit port name and consecutive menu ids.
  const int item = kPortCom1Item + (run_port_[3] - '1');
  const StepVerdict verdict = Step(
      "port " + run_port_, [&] { return main_->ChooseMenu(item); }, SuccessSignal::Quiet());
  return verdict.worked;
}

void Session::Close() {
  progress_.Break();
  // The destructor calls Close again after an explicit one, so a window that never opened or has
  // already ended is left alone.
  if (main_ == nullptr || main_->ended()) return;
  if (run_port_.empty()) {
    main_->Click(kEndButton);
    return;
  }
  if (app_->state().link.port_open) app_->link().ClosePort();
  main_->Command(kOkCommand);
}

StepVerdict Session::Step(std::string_view what, const std::function<bool()>& action,
                          const SuccessSignal& signal) {
  return Step(what, action, signal, *main_);
}

// A step counts as taken when the action returns true, and as worked only when Judge finds the
// expected signal. The action must therefore return false just for a control that refused it.
StepVerdict Session::Step(std::string_view what, const std::function<bool()>& action,
                          const SuccessSignal& signal, const ui::HeadlessWindow& status_window) {
  if (stop_.asked()) {
    stop_.StepNotRun(what);
    return StepVerdict{};
  }
  // The watch exists before the action runs, so that the events the action causes are there to
  // judge.
  StepWatch watch(headless_);
  bool taken = false;
  try {
    taken = action();
  } catch (const link::StoppedNow&) {
    // The cut-off step is recorded here, where its name is known, and the exception goes on to end
    // the command.
    stop_.StepNotRun(std::string(what) + " (cut off)");
    throw;
  }
  if (!taken) {
    Note("orventa: " + std::string(what) + ": the window does not take it (control disabled)");
    return StepVerdict{};
  }
  progress_.Break();
  StepVerdict verdict = Judge(watch.Events(), status_window.Text(kStatusField), signal);
  if (verdict.worked) stop_.StepDone(what);
  // A step the signal stopped has its account in the run's last line.
  if (verdict.worked || verdict.error_shown || stop_.asked()) return verdict;
  if (verdict.cancelled) {
    Note("orventa: " + std::string(what) + ": cancelled");
  } else {
    Note("orventa: " + std::string(what) + ": the window gave no result");
  }
  return verdict;
}

bool Session::ReadSettings() {
  return Step(
             "Read", [&] { return main_->Click(kReadButton); }, SuccessSignal::BeepAndStatus("OK"))
      .worked;
}

void Session::ShowProgress() {
  if (!env_.err_is_terminal) return;
  // The hook reads main_ each time it runs, so the main window must be open by the time the
  // desktop paints.
  desktop_.SetPaintHook([this] { progress_.Show(main_->Text(kStatusField)); });
}

int Session::EndStopped(bool at_once) {
  // The result is ignored: a run that made no temporary file has nothing to remove.
  std::remove(app_->update_file().TempFilePath().c_str());
  link::Link& link = app_->link();
  try {
    // The lines are put to rest while the port is still open; after ClosePort they could no longer
    // be set.
    link.SetDataOut(0);
    link.SetClock(0);
    link.SetLinesIdle();
  } catch (const link::LineFailed&) {
    // The lines cannot be left idle on a port that failed; it closes anyway.
  }
  if (app_->state().link.port_open) link.ClosePort();
  Note(stop_.Account(at_once));
  return ExitCodeForSignal(stop_.signal());
}

void Session::Note(std::string_view line) {
  progress_.Break();
  env_.err << line << '\n' << std::flush;
}

}  // namespace orv::cli
