/*
 * Models how late a driver's copy of the line status lags behind the live one, and how much longer
 * some calls take. Live queues status changes, and Copy works out what has arrived by the time
 * asked, either after a fixed delay or through periodic captures with random lateness. Old entries
 * are dropped on the way, so times must not run backwards between calls.
 */
#include "sim/cable_timing.h"

#include <algorithm>

namespace orv::sim {
namespace {

// A share of 0 draws no random number, so the sequence stays the same for the other draws. The cap
// keeps the probability within the range bernoulli_distribution accepts.
bool Happens(double share, std::mt19937_64& random) {
  return share > 0 && std::bernoulli_distribution(std::min(share, 1.0))(random);
}

}  // namespace

void StatusReports::Reset(std::uint64_t seed) {
  live_.clear();
  pending_.clear();
  next_capture_ns_ = 0;
  last_arrival_ns_ = 0;
  copy_ = 0;
  random_.seed(seed);
}

void StatusReports::Live(std::uint64_t t_ns, std::uint32_t status) {
  live_.push_back({t_ns, status});
}

// Keeps the last entry at or before `t_ns` at the front, because it still holds until the next
// one. If even the first entry is later, that one is returned.
std::uint32_t StatusReports::LiveAt(std::uint64_t t_ns) {
  while (live_.size() > 1 && live_[1].t_ns <= t_ns) live_.pop_front();
  return live_.empty() ? 0 : live_.front().status;
}

std::uint32_t StatusReports::Copy(std::uint64_t now_ns, std::uint64_t delay_ns,
                                  const CableTiming& timing) {
  if (timing.report_period_ns > 0) return PeriodicCopy(now_ns, delay_ns, timing);
  if (live_.empty()) return 0;
  if (delay_ns == 0) {
    const std::uint32_t live = live_.back().status;
    live_.erase(live_.begin(), live_.end() - 1);
    return live;
  }
  // The newest report old enough to have reached the PC; older ones go.
  return LiveAt(now_ns >= delay_ns ? now_ns - delay_ns : 0);
}

std::uint32_t StatusReports::PeriodicCopy(std::uint64_t now_ns, std::uint64_t delay_ns,
                                          const CableTiming& timing) {
  const std::uint64_t period = timing.report_period_ns;
  // 0 means no capture is planned yet. The first falls on the next multiple of the period after
  // the first status: 2500 with a period of 1000 gives 3000.
  if (next_capture_ns_ == 0 && !live_.empty()) {
    next_capture_ns_ = (live_.front().t_ns / period + 1) * period;
  }
  while (next_capture_ns_ != 0 && next_capture_ns_ <= now_ns) {
    const std::uint64_t captured = next_capture_ns_;
    std::uint64_t arrival = captured + delay_ns;
    if (timing.report_jitter_ns > 0) {
      arrival += std::uniform_int_distribution<std::uint64_t>(0, timing.report_jitter_ns)(random_);
    }
    if (Happens(timing.late_report_share, random_)) arrival += timing.late_report_ns;
    // Reports arrive in order: a late one holds back the ones behind it.
    last_arrival_ns_ = std::max(last_arrival_ns_, arrival);
    pending_.push_back({last_arrival_ns_, LiveAt(captured)});
    next_capture_ns_ += period;
  }
  // Several reports may be due at once; the last of them wins, and the copy stays 0 until one
  // arrives.
  while (!pending_.empty() && pending_.front().t_ns <= now_ns) {
    copy_ = pending_.front().status;
    pending_.pop_front();
  }
  return copy_;
}

// Uses its own generator, so these draws do not shift the jitter of the status reports.
std::uint64_t SlowCalls::Extra(const CableTiming& timing) {
  return Happens(timing.slow_call_share, random_) ? timing.slow_call_ns : 0;
}

}  // namespace orv::sim
