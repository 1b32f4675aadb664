#include "protocol/setup_protocol.h"

#include "link/link_unstable.h"
#include "protocol/handshake_failure.h"

namespace orv::protocol {
namespace {

constexpr std::uint32_t kByteGapMs = 5;
constexpr std::uint32_t kWriteSettleMs = 20;
constexpr std::uint32_t kResetHoldMs = 100;
constexpr std::uint32_t kBootWaitMs = 500;
// A cell read or write the link could not trust is tried this often in all,
// each time after a restart of the controller.
constexpr int kCellAttempts = 3;

}  // namespace

int SetupProtocol::Handshake() {
  if (link_.state().command_cut_off) RestartFirmware();
  link_.SendByte(kHandshakeRequest);
  link_.state().rx_value = 0;
  link_.ExchangeByte();
  return link_.state().rx_value;
}

void SetupProtocol::RestartFirmware() {
  link_.state().command_cut_off = false;
  if (link_.state().port_kind == link::PortKind::kSerial) {
    link_.SetReset(link::ResetLine::kActive);
    link_.SetDataOut(1);
    link_.SetClock(0);
    link_.WaitMs(kResetHoldMs);
    link_.SetReset(link::ResetLine::kReleased);
    link_.WaitMs(kBootWaitMs);
  } else {
    // The parallel adapter has no restart into setup mode: only the waits.
    link_.WaitMs(kResetHoldMs);
    link_.WaitMs(kBootWaitMs);
  }
}

int SetupProtocol::ConnectSetup() {
  HandshakeSeen seen;
  seen.first = Handshake();
  shell_.SetStatusField(" ");
  shell_.RepaintCurrent();
  if (seen.first != kHandshakeAnswer) {
    if (link_.DetectAdapter() != 0) {
      shell_.ShowErrorText(nullptr);
      shell_.ClearStatusField();
      return 1;
    }
    RestartFirmware();
    seen.restarted = true;
  }
  seen.answer = Handshake();
  if (seen.answer == kHandshakeAnswer) return 0;
  // The failure text with why, as a port failure shows it.
  shell_.SetErrorText(seen.answer == kHandshakeRequest ? "device not supported!"
                                                       : "no connection!");
  // A cable whose break is faked lets the controller fall back into reset
  // after 0.2 s: it cannot restart it. (Looked at only now: the test resets
  // the controller, and the command has failed anyway.)
  const std::string faked_break =
      seen.answer == kHandshakeRequest ? std::string() : link_.FakedBreak();
  shell_.SetErrorDetail(faked_break.empty() ? HandshakeFailure(link_.state(), seen)
                                            : faked_break);
  shell_.ShowErrorText(nullptr, "ERROR!");
  return 1;
}

template <typename Command>
int SetupProtocol::Repeatable(Command command) {
  for (int attempt = 1;; ++attempt) {
    try {
      const link::CommandBytes bytes(link_);
      return command();
    } catch (const link::LinkUnstable&) {
      if (attempt == kCellAttempts) throw;
      // The controller may be inside the command, or have taken its bytes
      // as another: only a restart puts it back where a command starts.
      RestartFirmware();
      if (Handshake() != kHandshakeAnswer) {
        throw link::Unstable(link_.state(), "the controller did not answer after a restart");
      }
    }
  }
}

int SetupProtocol::ReadCell(int address) {
  return Repeatable([&] { return ReadCellOnce(address); });
}

int SetupProtocol::ReadCellOnce(int address) {
  link_.SendByte(kReadCellCommand);
  link_.WaitMs(kByteGapMs);
  link_.WaitMs(kByteGapMs);
  link_.SendByte(address);
  link_.WaitMs(kByteGapMs);
  link_.SendByte(0);
  return link_.state().rx_value & 0xFF;
}

int SetupProtocol::WriteCellSilent(int address, int value) {
  return Repeatable([&] { return WriteCellOnce(address, value); });
}

int SetupProtocol::WriteCellOnce(int address, int value) {
  const int v = value & 0xFF;
  link_.WaitMs(kByteGapMs);
  link_.SendByte(kWriteCellCommand);
  link_.WaitMs(kByteGapMs);
  link_.SendByte(address);
  link_.WaitMs(kByteGapMs);
  link_.SendByte(v);
  link_.WaitMs(kByteGapMs);
  link_.WaitMs(kWriteSettleMs);
  link_.SendByte(0);
  link_.state().tx_value = v;
  if (link_.state().rx_value == v) return 0;
  link_.state().command_cut_off = true;
  return 1;
}

int SetupProtocol::WriteCell(int address, int value) {
  if (WriteCellSilent(address, value) == 0) return 0;
  shell_.Message(nullptr, "writing error!", "Error!");
  return 1;
}

}  // namespace orv::protocol
