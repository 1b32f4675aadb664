/*
 * Brings an AVR chip into serial programming mode over the adapter link and identifies it by its
 * signature. ConnectIsp drives the sequence: a reset pulse, Programming Enable, then the
 * signature, which is read only after the chip has echoed 0x53. ProgrammingEnable stores its
 * answer in the shared connection state, and later steps judge success from that stored word, so
 * it always reflects the latest attempt. The serial and the parallel adapter differ in how the
 * reset line is driven, not in the instructions sent.
 */
#include "firmware/isp_programmer.h"

#include <array>

#include "shell/text_format.h"

namespace orv::firmware {
namespace {

using link::ResetLine;

constexpr std::uint32_t kResetSettleMs = 100;
constexpr std::uint32_t kSerialPulseMs = 1;
constexpr std::uint32_t kParallelIdleMs = 30;
constexpr int kParallelPulseDelayUnits = 10;
constexpr std::uint32_t kLongRunMs = 200;
constexpr std::uint32_t kParallelLongStepMs = 1;
constexpr std::uint32_t kClockPulseStepMs = 2;

constexpr std::array<const char*, kSignatureBytes> kSignatureLines = {
    "Vendor Code: %02X\n", "Part Family: %02X\n", "Part Number: %02X\n"};
constexpr const char* kEchoLine = "Echo 53 received";

constexpr const char* kConnectingText = "connecting....";
constexpr const char* kErasedText = "Device Code erased!\n\n";
constexpr const char* kErasedCaption = "Warning:";

bool Served(int family) {
  return family >= kFirstServedFamily && family <= kLastServedFamily;
}

}  // namespace

// The word received during the first exchange is dropped. The chip echoes byte 2 while byte 3 goes
// out, so an answer of 0x5300 to Programming Enable has the echo 0x53 in its high byte.
int IspProgrammer::IspCommand(int first, int second) {
  link::LinkState& link = link_.state();
  link.tx_value = first;
  link_.ExchangeWord();
  link.tx_value = second;
  link_.ExchangeWord();
  return link.rx_value & 0xFFFF;
}

int IspProgrammer::SerialResetThenRelease() {
  if (link_.OpenPort() != 0) return 1;
  // The clock must be low before reset becomes active, because an AVR enters serial programming
  // only from that state.
  link_.SetClock(0);
  link_.SetDataOut(0);
  link_.SetReset(ResetLine::kActive);
  link_.WaitMs(kResetSettleMs);
  link_.SetReset(ResetLine::kReleased);
  return 0;
}

int IspProgrammer::IspResetPulse() {
  link_.CalibrateDelay();
  if (Serial()) {
    if (SerialResetThenRelease() != 0) return 1;
    link_.WaitMs(kSerialPulseMs);
    link_.SetReset(ResetLine::kActive);
  } else {
    link_.SetLinesIdle();
    link_.WaitMs(kParallelIdleMs);
    link_.SetReset(ResetLine::kReleased);
    link_.BitDelay(kParallelPulseDelayUnits);
    link_.SetReset(ResetLine::kActive);
  }
  // Both branches end with reset active; the chip needs this time before it accepts its first
  // instruction.
  link_.WaitMs(kResetSettleMs);
  return 0;
}

int IspProgrammer::IspLongRestart() {
  if (Serial()) {
    if (SerialResetThenRelease() != 0) return 1;
    link_.WaitMs(kLongRunMs);
  } else {
    link_.SetLinesIdle();
    link_.SetDataOut(0);
    link_.SetClock(0);
    link_.SetReset(ResetLine::kActive);
    link_.WaitMs(kParallelLongStepMs);
    link_.SetReset(ResetLine::kReleased);
    link_.WaitMs(kParallelLongStepMs);
    link_.WaitMs(kLongRunMs);
  }
  link_.SetReset(ResetLine::kActive);
  link_.WaitMs(kResetSettleMs);
  return 0;
}

int IspProgrammer::ProgrammingEnable() {
  state_.enable_answer = static_cast<std::uint16_t>(IspCommand(kProgrammingEnable));
  return EchoByte();
}

void IspProgrammer::ClockPulse() {
  link_.WaitMs(kClockPulseStepMs);
  link_.SetClock(1);
  link_.WaitMs(kClockPulseStepMs);
  link_.SetClock(0);
  link_.WaitMs(kClockPulseStepMs);
}

int IspProgrammer::SyncRetry() {
  // An echo still stored from the last enable makes the burst unnecessary.
  if (EchoByte() == kEnableEcho) return kEnableEcho;
  for (int attempt = 0; attempt < kSyncAttempts; ++attempt) {
    if (ProgrammingEnable() == kEnableEcho) break;
    // A chip that lost count of its bits takes one more with every pulse.
    ClockPulse();
  }
  return EchoByte();
}

int IspProgrammer::ReadSignature() {
  std::array<int, kSignatureBytes> signature{};
  for (int n = 0; n < kSignatureBytes; ++n) {
    signature[static_cast<std::size_t>(n)] = IspCommand(ReadSignatureByte(n)) & 0xFF;
  }
  state_.part_family = static_cast<std::uint8_t>(signature[1]);
  state_.chip_info_text.clear();
  for (int n = 0; n < kSignatureBytes; ++n) {
    state_.chip_info_text += shell::FormatInt(kSignatureLines[static_cast<std::size_t>(n)],
                                              signature[static_cast<std::size_t>(n)]);
  }
  state_.chip_info_text += kEchoLine;
  return state_.part_family;
}

int IspProgrammer::ConnectIsp() {
  if (Serial()) {
    if (link_.DetectAdapter() != 0) return 1;
  } else {
    link_.SetLinesIdle();
  }
  shell_.SetStatusText(kConnectingText);
  shell_.ShowStatus();
  if (IspResetPulse() != 0) return 1;

  // First try.
  if (ProgrammingEnable() == kEnableEcho) {
    state_.chip_seen = true;
    // An unserved family does not fail here but falls through to the second try, where the chip
    // now counts as seen.
    if (Served(ReadSignature())) return 0;
  }
  // Second try: another reset pulse; the burst only for a chip not seen.
  IspResetPulse();
  if (ProgrammingEnable() != kEnableEcho && !state_.chip_seen) SyncRetry();
  // Third try: let the chip run, then enter programming mode afresh.
  if (EchoByte() != kEnableEcho) {
    IspLongRestart();
    IspResetPulse();
    if (ProgrammingEnable() != kEnableEcho) SyncRetry();
  }
  if (EchoByte() != kEnableEcho) {
    // Forgetting the chip gives the next connection its retry burst in the second try again.
    state_.chip_seen = false;
    return 1;
  }
  return Identify();
}

int IspProgrammer::Identify() {
  int family = ReadSignature();
  if (Served(family)) {
    state_.chip_seen = true;
    return 0;
  }
  if (family == kLockedFamily) {
    // A locked reading is accepted only when it comes back a second time after a fresh entry into
    // programming mode.
    IspResetPulse();
    ProgrammingEnable();
    family = ReadSignature();
    if (family == kLockedFamily) {
      // The connection fails, but the chip did answer, so it stays marked as seen and its
      // signature lines stay in the text.
      state_.chip_seen = true;
      return 1;
    }
    // From here a served family is not trusted: it ends as unrecognised.
  }
  if (family == kErasedFamily) {
    shell_.Message(nullptr, kErasedText, kErasedCaption);
    state_.chip_seen = true;
    return 0;
  }
  state_.chip_seen = false;
  return 1;
}

}  // namespace orv::firmware
