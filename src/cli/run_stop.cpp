/*
 * Derives the stop request from the number of signals seen and gathers step names for the closing
 * account. The number is looked up on each query, so a second signal raises a request already
 * made. Without a signal source the request stays kNone and the signal number 0.
 */
#include "cli/run_stop.h"

#include <csignal>

namespace orv::cli {
namespace {

std::string SignalName(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  return "signal " + std::to_string(signal);
}

std::string Joined(const std::vector<std::string>& items) {
  if (items.empty()) return "nothing";
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += "; ";
    text += item;
  }
  return text;
}

}  // namespace

link::StopRequest RunStop::Requested() const {
  const int count = signals_ == nullptr ? 0 : signals_->Seen().count;
  if (count == 0) return link::StopRequest::kNone;
  return count == 1 ? link::StopRequest::kAtSafePoint : link::StopRequest::kNow;
}

// Either part may be empty and is then left out, so the account shows no blank entries between its
// semicolons.
void RunStop::Stopped(std::string_view done, std::string_view not_done) {
  if (!done.empty()) done_.emplace_back(done);
  if (!not_done.empty()) not_done_.emplace_back(not_done);
}

int RunStop::signal() const {
  return signals_ == nullptr ? 0 : signals_->Seen().first;
}

std::string RunStop::Account(bool at_once) const {
  std::string text = "orventa: stopped by " + SignalName(signal());
  if (at_once) text += ", at once by a second signal: the step running was cut off";
  return text + ". Done: " + Joined(done_) + ". Not done: " + Joined(not_done_) + ".";
}

}  // namespace orv::cli
