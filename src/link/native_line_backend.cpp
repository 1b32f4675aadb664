/*
 * Carries out line steps one at a time, as escapes on a serial port or as writes of the parallel
 * data register, and collects the sampled bits. Run hands each step to Escape, SetParallelBit,
 * Hold or Sample. Serial reads all pass through ReadStatus, which refreshes the shared modem
 * status and shows its DSR to the proof that Escape and Sample wait on.
 */
#include "link/native_line_backend.h"

#include "link/line_call.h"
#include "link/loop_back_proof.h"
#include "link/parallel_wiring.h"

namespace orv::link {

using platform::LineEscape;

LoopBackProof& NativeLineBackend::Proof() {
  // The link keeps this backend across ports: a port opened anew is not known.
  if (proof_port_ != state_.port.get()) {
    proof_port_ = state_.port.get();
    proof_.Reset();
    dtr_ = -1;
  }
  return proof_;
}

// Without an open port the escape is dropped: no epoch opens and the last rise stays as it was.
void NativeLineBackend::Escape(LineEscape escape) {
  if (!state_.port_open || !state_.port) return;
  const bool data = escape == LineEscape::kSetDtr || escape == LineEscape::kClrDtr;
  const int level = escape == LineEscape::kSetDtr ? 1 : 0;
  LoopBackProof& proof = Proof();
  // Every loop-back level is seen before the next change (link/loop_back_proof.h).
  if (data && level != dtr_ && ProvesSamples(state_)) {
    WaitForLoopBack(proof, *platform_.ticks, state_, false, [this] { ReadStatus(); });
  }
  // Taken after the wait, so that the span of a rising clock covers the port call alone.
  const std::uint64_t start = platform_.ticks->NowNs();
  CheckLineCall(state_.port->Escape(escape), state_);
  if (escape == LineEscape::kSetRts) last_rise_ = CallSpan{start, platform_.ticks->NowNs()};
  if (data) {
    // Recorded only once CheckLineCall has returned, so a call it stops on opens no epoch.
    proof.DataOut(level);
    dtr_ = level;
  }
}

void NativeLineBackend::SetParallelBit(std::uint32_t mask, bool on) {
  // The register is written whole, so the image keeps the other lines in place: clearing the clock
  // (0x02) in 0x0A writes 0x08, and reset stays released.
  state_.parallel_out = on ? (state_.parallel_out | mask) : (state_.parallel_out & ~mask);
  WriteParallel();
}

void NativeLineBackend::WriteParallel() {
  // Direct access takes precedence over the port driver when both flags are set.
  if (state_.direct_port_io && platform_.port_io != nullptr) {
    platform_.port_io->Out8(state_.parallel_base,
                            static_cast<std::uint8_t>(state_.parallel_out & 0xFF));
  } else if (state_.port_driver_available && platform_.port_io != nullptr) {
    platform_.port_io->WritePortUshort(state_.parallel_base,
                                       static_cast<std::uint16_t>(state_.parallel_out));
  } else {
    host_.DriverAccessFailed();
  }
}

void NativeLineBackend::ReadParallel() {
  if (state_.direct_port_io && platform_.port_io != nullptr) {
    // Sixteen bits from the base address take in two registers: data in the low byte, status in
    // the high one, where kParallelDataIn is tested.
    state_.parallel_in = platform_.port_io->In16(state_.parallel_base);
  } else if (state_.port_driver_available && platform_.port_io != nullptr) {
    state_.parallel_in =
        static_cast<std::uint16_t>(platform_.port_io->ReadPortUlong(state_.parallel_base) &
                                   0xFFFF);
  } else {
    host_.DriverAccessFailed();
  }
}

int NativeLineBackend::ReadDataIn() {
  if (Serial()) {
    ReadStatus();
    return (state_.modem_status & platform::kModemCts) != 0 ? 1 : 0;
  }
  ReadParallel();
  return (state_.parallel_in & kParallelDataIn) != 0 ? 1 : 0;
}

void NativeLineBackend::Poll() {
  if (Serial()) {
    ReadDataIn();
  } else {
    ReadParallel();
  }
}

void NativeLineBackend::ReadStatus() {
  if (state_.port_open && state_.port) {
    CheckLineCall(state_.port->GetModemStatus(&state_.modem_status), state_);
    // Polls during a hold come through here too, so they can already bring the proof up to date
    // before the next sample.
    Proof().Seen(LoopBackOf(state_.modem_status));
  }
}

// The caller must have kept the lines still for kLoopBackSettleMs beforehand; nothing here waits.
// The status is read anew so that Settled judges the present copy.
void NativeLineBackend::LinesHeldStill() {
  if (!Serial() || !state_.port_open || !state_.port) return;
  ReadStatus();
  Proof().Settled(LoopBackOf(state_.modem_status));
}

int NativeLineBackend::Sample() {
  if (!Serial() || !state_.port_open || !state_.port || !ProvesSamples(state_)) {
    return ReadDataIn();
  }
  // One read is made even when the proof has caught up, since CTS may have changed since the last
  // one. The CTS returned comes from the same status as the DSR that ended the wait.
  WaitForLoopBack(Proof(), *platform_.ticks, state_, true, [this] { ReadStatus(); });
  return (state_.modem_status & platform::kModemCts) != 0 ? 1 : 0;
}

int NativeLineBackend::ReadLoopBack() {
  ReadStatus();
  return LoopBackOf(state_.modem_status);
}

void NativeLineBackend::Hold(int units) {
  // A count of 0 would make every hold empty, so 1 is stored in the shared state and stays there.
  // With a count of 3, a hold of 2 units makes 5 x 2 x 3 = 30 polls.
  if (state_.bit_delay_count == 0) state_.bit_delay_count = 1;
  if (units == 0) units = 1;
  const int polls = 5 * units;
  for (int i = 0; i < polls; ++i) {
    for (std::int32_t j = 0; j < state_.bit_delay_count; ++j) Poll();
  }
}

void NativeLineBackend::Run(std::span<const LineStep> steps, std::vector<int>& samples) {
  for (const LineStep& step : steps) {
    const bool on = step.value != 0;
    switch (step.kind) {
      case LineStep::Kind::kDataOut:
        if (Serial()) {
          Escape(on ? LineEscape::kSetDtr : LineEscape::kClrDtr);
        } else {
          SetParallelBit(kParallelData, on);
        }
        break;
      case LineStep::Kind::kClock:
        if (Serial()) {
          Escape(on ? LineEscape::kSetRts : LineEscape::kClrRts);
        } else {
          SetParallelBit(kParallelClock, on);
        }
        break;
      case LineStep::Kind::kReset:
        // The serial adapter drives reset from TXD: a break releases the
        // controller.
        if (Serial()) {
          Escape(on ? LineEscape::kSetBreak : LineEscape::kClrBreak);
        } else {
          SetParallelBit(kParallelReset, on);
        }
        break;
      case LineStep::Kind::kHold:
        Hold(step.value);
        break;
      case LineStep::Kind::kSample:
        // Appended in step order; what the caller already had in the vector is kept.
        samples.push_back(Sample());
        break;
    }
  }
}

}  // namespace orv::link
