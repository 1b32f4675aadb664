/*
 * Works out how far a driver's copied modem status has come through the DTR changes: DataOut
 * numbers each change, Seen moves known_ forward from the DSR of each read, and WaitForLoopBack
 * keeps reading until the two meet or time runs out.
 */
#include "link/loop_back_proof.h"

#include <algorithm>
#include <functional>

#include "link/link_unstable.h"

namespace orv::link {

void LoopBackProof::DataOut(int level) {
  if (level == level_) return;
  level_ = level;
  ++epochs_;
}

void LoopBackProof::Seen(int dsr) {
  const int previous = last_seen_;
  last_seen_ = dsr;
  if (known_ == 0) {
    // The level before the first change is not known: the copy has left
    // that epoch once it shows a change of its own.
    if (previous < 0 || previous == dsr || epochs_ == 0) return;
    // Levels alternate, so a level first occurs in epoch 1 or 2. With DTR set to 0 and then 1, a
    // copy going from 0 to 1 gives 2; after a single change to 1, a copy falling to 0 also gives
    // 2, which is not open yet, so known_ stays 0.
    const std::uint64_t first_at_level = LevelOf(1) == dsr ? 1 : 2;
    if (first_at_level <= epochs_) known_ = first_at_level;
    return;
  }
  // One step per read at most: a copy two epochs on shows the same level again, so known_ is a
  // lower bound.
  if (dsr != LevelOf(known_) && known_ < epochs_) ++known_;
}

bool ProvesSamples(const LinkState& state) {
  return state.port_kind == PortKind::kSerial && state.status_is_copy && state.adapter_detected &&
         !state.echo_checked;
}

std::optional<std::uint64_t> WaitForLoopBack(const LoopBackProof& proof,
                                             platform::TickCounter& clock, const LinkState& state,
                                             bool read_first,
                                             const std::function<void()>& read_status) {
  if (proof.CaughtUp()) {
    if (read_first) read_status();
    return std::nullopt;
  }
  read_status();
  const std::uint64_t start = clock.NowNs();
  while (!proof.CaughtUp()) {
    if (clock.NowNs() - start > kLoopBackTimeoutNs) {
      throw Unstable(state,
                     "its status reports stopped: DSR did not follow DTR within 50 ms. Try "
                     "another USB socket, or an FTDI cable in bit-bang mode.");
    }
    clock.SleepForNs(kLoopBackPollNs);
    read_status();
  }
  return clock.NowNs();
}

std::uint64_t StatusLag::Longest() const {
  const std::size_t kept = next_ < lags_.size() ? next_ : lags_.size();
  std::array<std::uint64_t, kKept> sorted = lags_;
  // Only filled slots are sorted, largest first. Lags 9, 5 and 4 give 4; 9 and 5 alone give 9.
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(kept), std::greater<>());
  // With few lags yet, the longest of them.
  return sorted[kept > kOutliers ? kOutliers : 0];
}

}  // namespace orv::link
