// The seam between the link's bit cycles and the adapter's lines.
//
// The link describes every line operation as a step and hands a run of
// steps to a backend. The backend decides how the steps reach the lines:
// one system call each (the native ports), only the calls that change a
// level (a USB-serial tty), or a whole run packed into one USB write
// (a bit-bang chip).
//
// Contract of a backend:
// - A step sets one line (data out, clock, reset) to a level, holds the
//   lines as they stand for at least `value` delay units, or samples
//   data-in. A delay unit is at least kMinDelayUnitNs, the shortest unit a
//   native port ever gives; the native backend counts it in polls.
// - Steps take effect in the order given. Data out never changes in the
//   same instant as a rising clock; a backend may merge two line changes
//   into one only where the controller cannot tell them apart (it reads
//   data out on the rising clock edge only).
// - Run may keep steps queued while the run holds no sample. Queued steps
//   reach the lines, in order, at the latest when a run with a sample
//   returns or when Flush returns. The link flushes before every wait,
//   before it reads the adapter's loop-back and before the port closes, so
//   a wait on the caller's side is a real gap on the wire.
// - A run with samples returns once every step of it has reached the lines,
//   with the data-in level of each sample (0 or 1, 1 = CTS on) appended to
//   `samples` in order. A sample shows data-in as it stands after every
//   earlier step, never before one of them.
// - A line operation on a serial port that is not open does nothing; a
//   sample then repeats the last status read.
// - A line call that fails on an open port (the device is gone: unplugged,
//   ENODEV, EIO; a USB transfer that did not complete) throws LineFailed:
//   no sample is made up and no later step of the run is tried. The command
//   stops at once (protocol/line_failure.h); the port is closed after it.
//   The tty backends check each call with CheckLineCall (link/line_call.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv::link {

// The shortest delay unit: five polls at the calibration's boundary rate
// (37000 polls in 50 ms), about 6.8 us. Rounded up.
inline constexpr std::uint64_t kMinDelayUnitNs = (5ull * 50'000'000ull + 36'999ull) / 37'000ull;

struct LineStep {
  enum class Kind {
    kDataOut,  // value: 0 or 1
    kClock,    // value: 0 low, 1 high
    kReset,    // value: 1 released (the controller runs), 0 active
    kHold,     // value: delay units, 0 counts as 1
    kSample,   // value unused
  };
  Kind kind = Kind::kHold;
  int value = 0;
};

// When one line call ran, on the TickCounter's fine clock.
struct CallSpan {
  std::uint64_t begin_ns = 0;
  std::uint64_t end_ns = 0;
};

// Why a line call failed, in words a user can act on: the port, the device
// and what the system said.
struct LineFailed {
  std::string reason;
};

class LineBackend {
 public:
  virtual ~LineBackend() = default;

  // Runs `steps` as the contract above says.
  virtual void Run(std::span<const LineStep> steps, std::vector<int>& samples) = 0;
  // Puts every queued step on the lines and returns when they are there.
  virtual void Flush() = 0;
  // One poll of the data-in line, as the delay calibration counts them.
  virtual void Poll() = 0;
  // After a flush: the adapter's loop-back of data out (DSR), 1 when on.
  // One status read; a failed read repeats the last status.
  virtual int ReadLoopBack() = 0;
  // The lines have been still for kLoopBackSettleMs (link/loop_back_proof.h)
  // on a port whose status is a copy: one status read shows how new it is.
  virtual void LinesHeldStill() {}
  // When the call that made the last rising clock so far ran, for the gaps
  // between the bytes of a command; nullopt when the backend does not know
  // (the link then takes the whole run's time).
  virtual std::optional<CallSpan> LastRise() const { return std::nullopt; }
};

}  // namespace orv::link
