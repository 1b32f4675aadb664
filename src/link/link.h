// The adapter link: line driver, timing and the clocked bit exchange.
//
// The link describes every line operation and bit cycle as steps (see
// link/line_backend.h) and hands them to the line backend of the open port;
// the native backend drives serial lines through platform::SerialPort
// escapes and parallel lines through platform::PortIo registers, one access
// per step. Every exchange is MSB first; the controller sees data before the
// rising clock edge and the PC samples while the clock is high.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/line_backend.h"
#include "link/line_options.h"
#include "link/link_host.h"
#include "link/link_state.h"
#include "link/native_line_backend.h"
#include "link/stop_request.h"
#include "platform/platform.h"

namespace orv::link {

enum class ResetLine { kActive, kReleased };

class Link {
 public:
  // `error_text` receives the text of a failing operation.
  Link(LinkState& state, const platform::Platform& platform, std::string& error_text,
       LinkHost& host);

  LinkState& state() { return state_; }

  // Who may ask the running command to stop; none by default. Every wait
  // throws StoppedNow once it asks to stop at once.
  void SetStopSource(StopSource* source) { stop_ = source; }
  // True once a stop was asked: a command stops at its next safe point.
  bool StopAsked() const { return stop_ != nullptr && stop_->Requested() != StopRequest::kNone; }
  // A command that stopped at its safe point says what it did and did not.
  void ReportStop(std::string_view done, std::string_view not_done) {
    if (stop_ != nullptr) stop_->Stopped(done, not_done);
  }

  // Line driver, through the line backend. On a serial port that is not
  // open these do nothing.
  void SetDataOut(int bit);
  void SetClock(int level);
  void SetReset(ResetLine reset);
  int ReadDataIn();
  void SetLinesIdle();
  void WriteParallel();
  void ReadParallel();

  // Port. 0 on success, 1 on failure with the text in `error_text`.
  int OpenPort();
  int DetectAdapter();
  // On an open CH34x cable (LinkState::may_fake_break): clears the break,
  // sets it and clears it again, which resets the controller, and times
  // the last clearing. A driver
  // that fakes the break waits there until its NUL byte is out, some 200
  // ms; a real break clears in a call or two. The reason, naming the cable,
  // when the break was faked; "" otherwise, and on any other port.
  std::string FakedBreak();

  // Closes the serial port if it is open and clears PortOpen.
  void ClosePort();
  // Gives the parallel port back to the system until its next access (when
  // a serial port is chosen and when the program ends).
  void ReleaseParallelPort();

  // Timing.
  void WaitMs(std::uint32_t ms);
  void BitDelay(int units);
  void CalibrateDelay();

  // Bit exchange of TxValue and RxValue.
  void ExchangeByte();
  void ExchangeWord();
  // One byte of the setup and boot loader framing: TxValue = `byte`, then
  // ExchangeByte. Returns RxValue, the answer to the byte before.
  int SendByte(int byte);

  // The bytes from BeginCommand to EndCommand are one command of the
  // controller's (use CommandBytes): two of them farther apart than the
  // controller's decoder waits (kLongestByteGapNs, from the call that made
  // one's last rising clock to the call that made the next one's) throw
  // LinkUnstable (link/link_unstable.h) before another byte goes out.
  void BeginCommand();
  void EndCommand();
  // The gaps between the bytes of the commands so far, for the benchmarks.
  struct ByteGaps {
    std::uint64_t longest_ns = 0;
    std::uint64_t total_ns = 0;
    std::uint64_t count = 0;
  };
  const ByteGaps& byte_gaps() const { return gaps_; }
  void ClearByteGaps() { gaps_ = {}; }

  // One poll of the data-in line, as BitDelay and CalibrateDelay count them.
  void Poll();

  // Makes the backend of a serial port OpenPort has just opened, for the
  // mode chosen from its driver and LineOptions; nullptr keeps the native
  // one. A test plants a faulty backend here.
  using PortBackendFactory = std::function<std::unique_ptr<LineBackend>(
      LinkState& state, platform::TickCounter& clock, const PortLineMode& chosen)>;
  void SetPortBackendFactory(PortBackendFactory factory) { factory_ = std::move(factory); }
  // The factory a link starts with: the lean backend for kLeanTty.
  static std::unique_ptr<LineBackend> MakeBackendFor(LinkState& state,
                                                     platform::TickCounter& clock,
                                                     const PortLineMode& chosen);

  // The backend the steps run on: the native one unless the open serial
  // port's driver (or LineOptions) asks for another.
  LineBackend& backend() {
    return Serial() && port_backend_ ? *port_backend_ : static_cast<LineBackend&>(native_);
  }

 private:
  bool Serial() const { return state_.port_kind == PortKind::kSerial; }
  // OpenPort for a COM name that stands for an FTDI chip in bit-bang mode.
  int OpenFtdiPort(const platform::FtdiSelector& selector);
  // ErrorText := `text`; the reason in port_failure goes to the host.
  // Returns 1.
  int PortFailed(std::string text);
  void Step(LineStep::Kind kind, int value);
  // Appends one bit cycle for `bit` to `steps`.
  void AppendBitCycle(int bit, std::vector<LineStep>& steps) const;
  // Runs the bit cycles of bits `top`..0 of TxValue and shifts the samples
  // into RxValue; `lead_units` > 0 holds the lines that long first.
  void Exchange(int top, int lead_units);
  // Within a command: the gap since the byte before, up to `rise`.
  void CheckByteGap(const CallSpan& rise);

  LinkState& state_;
  const platform::Platform& platform_;
  std::string& error_text_;
  LinkHost& host_;
  NativeLineBackend native_;
  PortBackendFactory factory_ = MakeBackendFor;
  std::unique_ptr<LineBackend> port_backend_;  // chosen for the open port, or none
  std::vector<LineStep> steps_;
  std::vector<int> samples_;
  std::uint32_t last_host_call_ = 0;
  StopSource* stop_ = nullptr;
  bool in_command_ = false;
  std::optional<CallSpan> previous_rise_;
  ByteGaps gaps_;
};

// A break that takes this long to clear was faked (Link::FakedBreak).
inline constexpr std::uint64_t kFakedBreakNs = 150'000'000;

// The longest gap the link lets the bytes of one command have: what the
// controller's command decoder is taken to wait (the emulated controller's
// default; no document gives the real firmware's figure).
inline constexpr std::uint64_t kLongestByteGapNs = 100'000'000;

// The bytes sent while it lives are one command (Link::BeginCommand).
class CommandBytes {
 public:
  explicit CommandBytes(Link& link) : link_(link) { link_.BeginCommand(); }
  ~CommandBytes() { link_.EndCommand(); }
  CommandBytes(const CommandBytes&) = delete;
  CommandBytes& operator=(const CommandBytes&) = delete;

 private:
  Link& link_;
};

// While it lives, every answer is checked against what was sent (the boot
// loader's echo): the link proves no sample (LinkState::echo_checked).
class EchoCheckedAnswers {
 public:
  explicit EchoCheckedAnswers(LinkState& state) : state_(state), before_(state.echo_checked) {
    state_.echo_checked = true;
  }
  ~EchoCheckedAnswers() { state_.echo_checked = before_; }
  EchoCheckedAnswers(const EchoCheckedAnswers&) = delete;
  EchoCheckedAnswers& operator=(const EchoCheckedAnswers&) = delete;

 private:
  LinkState& state_;
  bool before_;
};

}  // namespace orv::link
