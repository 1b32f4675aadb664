// The native ports' backend: every step at once, exactly as the classic
// link drives a real RS-232 or parallel port.
//
// Every line change is one SerialPort escape or one parallel register write;
// a sample is one modem status read (or one 16-bit parallel read); a hold of
// N units is 5 x N x BitDelayCount polls of data-in, so the delay scales
// with what one port access costs. Nothing is ever queued.
//
// On a port whose status is a copy (USB-serial, when forced native) a sample
// waits for the loop-back to prove the copy fresh, and each data-out change
// for the copy to have shown the one before, as the lean backend does
// (link/loop_back_proof.h).
#pragma once

#include <span>
#include <vector>

#include "link/line_backend.h"
#include "link/link_host.h"
#include "link/link_state.h"
#include "link/loop_back_proof.h"
#include "platform/platform.h"

namespace orv::link {

class NativeLineBackend final : public LineBackend {
 public:
  NativeLineBackend(LinkState& state, const platform::Platform& platform, LinkHost& host)
      : state_(state), platform_(platform), host_(host) {}

  void Run(std::span<const LineStep> steps, std::vector<int>& samples) override;
  void Flush() override {}
  void Poll() override;
  int ReadLoopBack() override;
  std::optional<CallSpan> LastRise() const override { return last_rise_; }
  void LinesHeldStill() override;

  // The parallel data register from ParallelOut, and ParallelIn from the
  // port; without a way to reach the port the host is told.
  void WriteParallel();
  void ReadParallel();

 private:
  bool Serial() const { return state_.port_kind == PortKind::kSerial; }
  void Escape(platform::LineEscape escape);
  void SetParallelBit(std::uint32_t mask, bool on);
  int ReadDataIn();
  // One modem status read into ModemStatus.
  void ReadStatus();
  // A sample: on a port whose samples are proven, the status is read until
  // the copy has caught up with the last data-out change.
  int Sample();
  LoopBackProof& Proof();
  void Hold(int units);

  LinkState& state_;
  const platform::Platform& platform_;
  LinkHost& host_;
  LoopBackProof proof_;
  const platform::SerialPort* proof_port_ = nullptr;
  int dtr_ = -1;  // DTR as last set on the open port; -1 unknown
  std::optional<CallSpan> last_rise_;
};

}  // namespace orv::link
