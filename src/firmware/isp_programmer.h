// AVR serial programming over the adapter link: entering programming mode
// through the reset line, the framing of an instruction as two word
// exchanges, and the connection that identifies the chip by its signature.
//
// ConnectIsp leaves the chip held in reset (in programming mode on success);
// nothing here releases it. Callers report failures themselves.
#pragma once

#include <cstdint>

#include "firmware/isp_connection.h"
#include "firmware/isp_instructions.h"
#include "link/link.h"
#include "shell/shell.h"

namespace orv::firmware {

// Part families the program serves: greater than 0x8F and less than 0x95.
inline constexpr int kFirstServedFamily = 0x90;
inline constexpr int kLastServedFamily = 0x94;
// The family a chip reports while its lock bits hide the signature.
inline constexpr int kLockedFamily = 0x01;
// The family of an erased signature.
inline constexpr int kErasedFamily = 0xFF;
// Programming Enable attempts of one retry burst.
inline constexpr int kSyncAttempts = 35;

class IspProgrammer {
 public:
  IspProgrammer(IspConnection& state, link::Link& link, shell::Shell& shell)
      : state_(state), link_(link), shell_(shell) {}

  // 0: the chip is in programming mode and identified, or identified as
  // erased after a warning; 1: not connected.
  int ConnectIsp();

  // One four-byte instruction; returns the word received with bytes 3 and 4
  // (the data byte of a read instruction in the low byte).
  int IspCommand(int first, int second);
  int IspCommand(const IspInstruction& instruction) {
    return IspCommand(instruction.first, instruction.second);
  }

  // Enter programming mode; 1 when the serial port cannot be opened.
  int IspResetPulse();
  // Let the chip run briefly, then hold it in reset again; 1 as above.
  int IspLongRestart();
  // Returns the echo byte (0x53 when the chip is in step).
  int ProgrammingEnable();
  // Enable attempts with a clock pulse after each miss; returns the echo
  // byte of the last one.
  int SyncRetry();
  // Returns the part family; rebuilds ChipInfoText.
  int ReadSignature();

  IspConnection& state() { return state_; }

 private:
  bool Serial() const { return link_.state().port_kind == link::PortKind::kSerial; }
  int EchoByte() const { return state_.enable_answer >> 8; }
  // Serial adapter: opens the port, clock and data low, holds reset for
  // 100 ms, then releases it; 1 when the port cannot be opened.
  int SerialResetThenRelease();
  void ClockPulse();
  // Identification once an enable was echoed.
  int Identify();

  IspConnection& state_;
  link::Link& link_;
  shell::Shell& shell_;
};

}  // namespace orv::firmware
