// Whether the modem status a driver answers with is known to be newer than
// the last change of data out: the proof that a sample on a USB-serial
// cable shows the controller's bit and not a stale copy.
//
// CH34x, PL2303 and CDC-ACM drivers answer a status read from their copy of
// the chip's last status report; a late report leaves an old copy. The
// adapter loops DTR back to DSR, and one report carries DSR and CTS of the
// same instant. Each DTR change opens an epoch with the new level; the copy
// moves through the epochs in order. Seeing DSR at a level other than the
// epoch the copy was last known in puts it into the next one. So as long as
// every epoch is seen before the next one opens (the backend holds each
// change until then), the copy is known to be in the newest epoch once its
// DSR shows that epoch's level: its CTS is then newer than that DTR change.
//
// The start: before the first change the level is unknown; the copy is
// known to have moved once it shows two levels one after the other (as the
// adapter detection's two waits make it). After lines held still for
// kLoopBackSettleMs (as long as the adapter detection waits for its
// loop-back) a copy that shows the level of the last change is taken to be
// newer than it: that starts the proof again where changes went unwatched.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "link/link_state.h"
#include "platform/serial_port.h"
#include "platform/tick_counter.h"

namespace orv::link {

// The adapter's loop-back of data out in a modem status: DSR, 1 when on.
inline int LoopBackOf(std::uint32_t modem_status) {
  return (modem_status & platform::kModemDsr) != 0 ? 1 : 0;
}

class LoopBackProof {
 public:
  // A port opened: nothing is known of its copy.
  void Reset() { *this = LoopBackProof(); }
  // A call set DTR to `level` (0 or 1); only a change opens an epoch.
  void DataOut(int level);
  // A status read returned a copy whose loop-back (DSR) is `dsr` (0 or 1).
  void Seen(int dsr);
  // The lines have been still for kLoopBackSettleMs and the copy shows
  // DTR's level: it is as new as the last change.
  void Settled(int dsr) {
    if (epochs_ > 0 && dsr == level_) known_ = epochs_;
  }
  // The copy has been seen in the newest epoch: it is newer than the last
  // change of DTR.
  bool CaughtUp() const { return epochs_ > 0 && known_ == epochs_; }
  // Epochs opened so far (DTR changes).
  std::uint64_t changes() const { return epochs_; }

 private:
  // The level of epoch `epoch` (1..epochs_).
  int LevelOf(std::uint64_t epoch) const {
    return static_cast<int>((static_cast<std::uint64_t>(level_) ^ ((epochs_ - epoch) & 1)) & 1);
  }

  std::uint64_t epochs_ = 0;  // DTR changes made; epoch 0 is before the first
  int level_ = -1;            // DTR now; -1 before the first change
  std::uint64_t known_ = 0;   // the copy is in this epoch or a later one
  int last_seen_ = -1;        // the copy's DSR at the last read; -1 before any
};

// True when the open port's samples are proven: its status is a copy, the
// adapter's loop-back has been seen, and the running command does not check
// every answer itself (LinkState::echo_checked).
bool ProvesSamples(const LinkState& state);

// How long lines held still let any status report arrive.
inline constexpr std::uint32_t kLoopBackSettleMs = 150;

// How long the link waits for a copy to catch up before it gives up on the
// cable, and how often it reads the copy meanwhile.
inline constexpr std::uint64_t kLoopBackTimeoutNs = 50'000'000;
inline constexpr std::uint64_t kLoopBackPollNs = 100'000;

// Calls `read_status` (which shows each copy to `proof`) until `proof` has
// caught up, sleeping kLoopBackPollNs between reads; reads at least once
// when `read_first`. Throws LinkUnstable after kLoopBackTimeoutNs. Returns
// when it caught up, if it had not at the call.
std::optional<std::uint64_t> WaitForLoopBack(const LoopBackProof& proof,
                                             platform::TickCounter& clock, const LinkState& state,
                                             bool read_first,
                                             const std::function<void()>& read_status);

// How far this cable's status copy lags behind a data-out change, as the
// proofs measured it (from the end of the call that made the change to the
// first read that showed it): the settle time of the samples the link does
// not prove is derived from it.
class StatusLag {
 public:
  void Add(std::uint64_t ns) {
    lags_[next_ % lags_.size()] = ns;
    ++next_;
  }
  bool known() const { return next_ > 0; }
  // The longest of the last kKept lags measured but the kOutliers longest:
  // a late report now and then leaves no lasting mark.
  std::uint64_t Longest() const;

 private:
  static constexpr std::size_t kKept = 32;
  static constexpr std::size_t kOutliers = 2;
  std::array<std::uint64_t, kKept> lags_{};
  std::size_t next_ = 0;
};

}  // namespace orv::link
