// The adapter link: line driver, timing and the clocked bit exchange.
//
// The link knows no pins of any adapter beyond the wiring tables: serial
// lines go through platform::SerialPort escapes, parallel lines through
// platform::PortIo registers. Every exchange is MSB first; the controller
// sees data before the rising clock edge and the PC samples while the clock
// is high.
#pragma once

#include <cstdint>
#include <string>

#include "link/link_state.h"
#include "platform/platform.h"

namespace orv::link {

// What the link needs from the program around it.
class LinkHost {
 public:
  virtual ~LinkHost() = default;
  // A parallel access found no way to reach the port.
  virtual void DriverAccessFailed() = 0;
  // Called from within long waits so that windows can repaint.
  virtual void WhileWaiting() = 0;
};

enum class ResetLine { kActive, kReleased };

class Link {
 public:
  // `error_text` receives the text of a failing operation.
  Link(LinkState& state, const platform::Platform& platform, std::string& error_text,
       LinkHost& host);

  LinkState& state() { return state_; }

  // Line driver. On a serial port that is not open these do nothing.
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
  // Closes the serial port if it is open and clears PortOpen.
  void ClosePort();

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

  // One poll of the data-in line, as BitDelay and CalibrateDelay count them.
  void Poll();

 private:
  bool Serial() const { return state_.port_kind == PortKind::kSerial; }
  void Escape(platform::LineEscape escape);
  void BitCycle(int bit);

  LinkState& state_;
  const platform::Platform& platform_;
  std::string& error_text_;
  LinkHost& host_;
  std::uint32_t last_host_call_ = 0;
};

}  // namespace orv::link
