/*
 * Turns line steps into port calls, holding back at most one DTR/RTS call so that a following step
 * can still join it. Change records the wanted levels and IssuePending makes the call; a break, a
 * sample, a poll or Flush issues it first, so none of them overtakes it. Holds are only counted as
 * owed units, and WaitOwed sleeps off what is left of them before the next call.
 */
#include "link/lean_tty_backend.h"

#include "link/line_call.h"
#include "link/loop_back_proof.h"

namespace orv::link {

using Kind = LineStep::Kind;
using platform::LineEscape;

void LeanTtyBackend::Run(std::span<const LineStep> steps, std::vector<int>& samples) {
  bool sampled = false;
  for (const LineStep& step : steps) {
    switch (step.kind) {
      case Kind::kDataOut:
      case Kind::kClock:
        Change(step.kind, step.value != 0 ? 1 : 0);
        break;
      case Kind::kReset:
        SetBreak(step.value != 0 ? 1 : 0);
        break;
      case Kind::kHold:
        Hold(step.value);
        break;
      case Kind::kSample:
        samples.push_back(Sample());
        sampled = true;
        break;
    }
  }
  // A run with a sample leaves no change pending; without one, the last change may wait for a
  // later step to join it.
  if (sampled) IssuePending();
}

void LeanTtyBackend::Change(Kind line, int level) {
  const bool data = line == Kind::kDataOut;
  std::optional<int>& want = data ? want_dtr_ : want_rts_;
  const int now = want.value_or(data ? dtr_ : rts_);
  if (now == level) return;
  const bool pending = want_dtr_ || want_rts_;
  // An unknown clock level (-1) counts as high here, so a first change to 0 can take data out
  // along too.
  const bool pending_lowers_clock = want_rts_ == 0 && rts_ != 0;
  // One call sets each line once: a second data change goes in a call of
  // its own.
  if (pending && !(data && pending_lowers_clock && !want_dtr_)) IssuePending();
  if (!(want_dtr_ || want_rts_)) {
    owed_after_pending_ = 0;
  }
  // A change that joins keeps the units counted since the pending one: clock low, hold 2, data
  // change, hold 1 becomes one call with 3 units owed after it.
  want = level;
}

void LeanTtyBackend::Hold(int units) {
  const int n = units == 0 ? 1 : units;
  if (want_dtr_ || want_rts_) {
    owed_after_pending_ += n;
  } else {
    owed_units_ += n;
  }
}

std::uint64_t LeanTtyBackend::SettleNs() const {
  return settle_from_lag_ && lag_.known() ? lag_.Longest() * 5 / 4 : settle_ns_;
}

void LeanTtyBackend::WaitForCopy(bool read_first) {
  const std::optional<std::uint64_t> caught_up =
      WaitForLoopBack(proof_, clock_, state_, read_first, [this] { ReadStatus(); });
  if (caught_up) lag_.Add(*caught_up - dtr_changed_ns_);
}

// Sleeps until the later of the two deadlines: 3 owed units of 6757 ns end 20271 ns after the last
// call, so if 15000 ns have passed, 5271 remain.
void LeanTtyBackend::WaitOwed(bool settle) {
  std::uint64_t until = last_call_ns_ + static_cast<std::uint64_t>(owed_units_) * kMinDelayUnitNs;
  if (settle) {
    // Derived from the measured lags only here: most calls need no settle.
    const std::uint64_t settle_ns = SettleNs();
    if (settle_from_ns_ + settle_ns > until) until = settle_from_ns_ + settle_ns;
  }
  const std::uint64_t now = clock_.NowNs();
  if (now < until) clock_.SleepForNs(until - now);
}

void LeanTtyBackend::CallMade() {
  last_call_ns_ = clock_.NowNs();
  owed_units_ = 0;
}

void LeanTtyBackend::IssuePending() {
  if (!want_dtr_ && !want_rts_) return;
  const int dtr = want_dtr_.value_or(dtr_);
  const int rts = want_rts_.value_or(rts_);
  const int after = owed_after_pending_;
  // Cleared before the port is looked at, so a closed port drops the change and the recorded
  // levels stay as they were.
  want_dtr_.reset();
  want_rts_.reset();
  owed_after_pending_ = 0;
  if (!Open()) return;
  WaitOwed(false);
  const bool dtr_changes = dtr != dtr_;
  const bool rts_changes = rts != rts_;
  // Every loop-back level is seen before the next change, so that the copy
  // never skips one (link/loop_back_proof.h).
  if (dtr_changes && ProvesSamples(state_)) WaitForCopy(false);
  const std::uint64_t call_start = clock_.NowNs();
  bool ok = true;
  if (dtr_changes && rts_changes) {
    ok = state_.port->SetLines(dtr, rts);
  } else if (dtr_changes) {
    ok = state_.port->Escape(dtr != 0 ? LineEscape::kSetDtr : LineEscape::kClrDtr);
  } else if (rts_changes) {
    ok = state_.port->Escape(rts != 0 ? LineEscape::kSetRts : LineEscape::kClrRts);
  }
  CheckLineCall(ok, state_);
  CallMade();
  if (dtr_changes) {
    proof_.DataOut(dtr);
    dtr_changed_ns_ = last_call_ns_;
  }
  if (rts_changes && rts != 0) {
    last_rise_ = CallSpan{call_start, last_call_ns_};
    settle_from_ns_ = last_call_ns_;
  }
  dtr_ = dtr;
  rts_ = rts;
  // CallMade has just zeroed the owed units; the holds counted behind the pending change now run
  // from the end of this call.
  owed_units_ = after;
}

void LeanTtyBackend::SetBreak(int released) {
  IssuePending();
  if (!Open() || break_ == released) return;
  WaitOwed(false);
  // The adapter drives reset from TXD: a break releases the controller.
  CheckLineCall(state_.port->Escape(released != 0 ? LineEscape::kSetBreak : LineEscape::kClrBreak),
                state_);
  CallMade();
  break_ = released;
}

int LeanTtyBackend::Sample() {
  IssuePending();
  if (Open() && ProvesSamples(state_)) {
    WaitOwed(false);
    WaitForCopy(true);
    CallMade();
  } else if (Open()) {
    WaitOwed(true);
    ReadStatus();
    // The read counts as a call, so holds after a sample run from its end; the reads in Poll and
    // ReadLoopBack leave the owed units alone.
    CallMade();
  }
  return (state_.modem_status & platform::kModemCts) != 0 ? 1 : 0;
}

void LeanTtyBackend::ReadStatus() {
  CheckLineCall(state_.port->GetModemStatus(&state_.modem_status), state_);
  proof_.Seen(LoopBackOf(state_.modem_status));
}

// Unlike Poll, this issues no pending change; it reads once and gives the proof that level as
// settled.
void LeanTtyBackend::LinesHeldStill() {
  if (!Open()) return;
  ReadStatus();
  proof_.Settled(LoopBackOf(state_.modem_status));
}

void LeanTtyBackend::Poll() {
  IssuePending();
  if (Open()) ReadStatus();
}

int LeanTtyBackend::ReadLoopBack() {
  IssuePending();
  if (Open()) ReadStatus();
  return LoopBackOf(state_.modem_status);
}

}  // namespace orv::link
