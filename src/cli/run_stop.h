// One run's answer to the stop signals: what the logic is asked to do (stop
// at its next safe point after the first signal, at once after a second), and
// the account of what was and was not done, for the run's last line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/stop_signals.h"
#include "link/stop_request.h"

namespace orv::cli {

class RunStop final : public link::StopSource {
 public:
  // `signals` null: no signal ever reaches this run.
  explicit RunStop(const StopSignals* signals) : signals_(signals) {}

  // link::StopSource.
  link::StopRequest Requested() const override;
  void Stopped(std::string_view done, std::string_view not_done) override;

  bool asked() const { return Requested() != link::StopRequest::kNone; }
  // The signal the run ends by (the first one).
  int signal() const;

  // The command line's steps as they went.
  void StepDone(std::string_view what) { done_.emplace_back(what); }
  void StepNotRun(std::string_view what) { not_done_.emplace_back(what); }

  // "orventa: stopped by SIGINT. Done: ... Not done: ...".
  std::string Account(bool at_once) const;

 private:
  const StopSignals* signals_;
  std::vector<std::string> done_;
  std::vector<std::string> not_done_;
};

}  // namespace orv::cli
