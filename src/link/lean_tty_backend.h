// The lean backend for USB-serial chips without a bit-bang mode (ch341,
// pl2303, cp210x, cdc_acm, ftdi_sio): every line call there is a USB
// transfer of about a millisecond, so it makes only the calls the
// controller needs.
//
// - A line call only when a line's level changes; the levels start unknown,
//   so the first change of each line is always made.
// - A data-out change that follows a falling clock joins that call (one
//   SetLines, TIOCMSET): the controller reads data out only on a rising
//   clock edge, so it cannot tell the two apart. Data out never joins a
//   call that raises the clock, a clock change never moves earlier, and a
//   call sets each line once (a second data change is a call of its own).
// - Holds are kept by time, not by polls: before each call at least the
//   delay units since the last call times kMinDelayUnitNs have passed
//   (units of steps that made no call, or joined an earlier one, add up),
//   sleeping only when a call was faster than that.
// - Where the status is the copy of the chip's last report and the samples
//   are proven (ProvesSamples, link/loop_back_proof.h): before each call
//   that changes data out, and at each sample, the status is read until the
//   copy shows the loop-back of the last data-out change; the sample is the
//   CTS of that copy. The link's bit cycle makes that change after the
//   rising clock, so the copy is newer than the controller's bit.
// - Else one modem status read per sample, taken at least
//   `status_settle_ns` after the last call that raised the clock, for
//   drivers whose status is the copy of the chip's last interrupt report:
//   the controller's bit is sure only while the clock is high (it may put
//   it out as late as the rising clock), so the copy must be newer than
//   that call.
// - Nothing is sent while the port is closed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/line_backend.h"
#include "link/link_state.h"
#include "link/loop_back_proof.h"
#include "platform/tick_counter.h"

namespace orv::link {

class LeanTtyBackend final : public LineBackend {
 public:
  // `settle_from_lag`: once the proofs have measured the copy's lag, the
  // settle time is 5/4 of the lag measured lately instead (StatusLag::Longest).
  LeanTtyBackend(LinkState& state, platform::TickCounter& clock, std::uint64_t status_settle_ns,
                 bool settle_from_lag = false)
      : state_(state),
        clock_(clock),
        settle_ns_(status_settle_ns),
        settle_from_lag_(settle_from_lag) {}

  void Run(std::span<const LineStep> steps, std::vector<int>& samples) override;
  void Flush() override { IssuePending(); }
  void Poll() override;
  int ReadLoopBack() override;
  std::optional<CallSpan> LastRise() const override { return last_rise_; }
  void LinesHeldStill() override;

 private:
  static constexpr int kUnknown = -1;
  bool Open() const { return state_.port_open && state_.port != nullptr; }
  void Change(LineStep::Kind line, int level);
  void Hold(int units);
  void IssuePending();
  void SetBreak(int released);
  int Sample();
  // One modem status read into ModemStatus (the port is open).
  void ReadStatus();
  // Sleeps until the owed holds (and, if asked, the settle time) are over.
  void WaitOwed(bool settle);
  std::uint64_t SettleNs() const;
  // Reads the status until the copy has caught up, keeping its lag.
  void WaitForCopy(bool read_first);
  void CallMade();

  LinkState& state_;
  platform::TickCounter& clock_;
  std::uint64_t settle_ns_;
  bool settle_from_lag_;
  // Levels on the lines.
  int dtr_ = kUnknown;
  int rts_ = kUnknown;
  int break_ = kUnknown;
  // The call not made yet: DTR and RTS as it will set them.
  std::optional<int> want_dtr_;
  std::optional<int> want_rts_;
  int owed_units_ = 0;          // before the next call, counted from the last
  int owed_after_pending_ = 0;  // after the pending call
  std::uint64_t last_call_ns_ = 0;
  std::uint64_t settle_from_ns_ = 0;  // the clock last rose then
  LoopBackProof proof_;
  StatusLag lag_;
  std::uint64_t dtr_changed_ns_ = 0;  // the last call that changed data out ended then
  std::optional<CallSpan> last_rise_;
};

}  // namespace orv::link
