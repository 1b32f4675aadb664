// Which emulated adapter cable the program talks to, as the user names it:
//
//   native               a mainboard RS-232 port
//   usb-serial[:MS]      a CH340 USB-serial cable: every line call costs MS
//                        ms (1 by default), a status read answers from the
//                        driver's copy of the chip's last status report
//   cp2102[:MS]          a CP2102-like cable: its status read is a USB
//                        transfer of MS ms too, and sees the live status
//   ch34x-fake-break[:MS]  a CH34x cable that cannot hold a break
//   ft232r[:MS]          an FTDI FT232R cable in bit-bang mode, MS ms per
//                        USB round trip
//
// The three tty cables take, after a comma each, how their timing strays
// (sim/cable_timing.h): report=MS (the chip's report period), jitter=MS,
// late=PERCENT/MS (that share of reports MS later), slow=PERCENT/MS (that
// share of the calls that are transfers MS longer) and seed=N; MS may have
// a fraction. "usb-serial,report=1,jitter=1,late=0.1/20,slow=1/50". A
// cp2102 reads its status live: it takes slow= and seed= only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/cable_timing.h"

namespace orv::sim {

struct SimulatedAdapter {
  enum class Kind { kNative, kUsbSerial, kCp2102, kFakeBreakCh34x, kFt232r };
  constexpr SimulatedAdapter() = default;
  constexpr SimulatedAdapter(Kind cable, std::uint32_t ms = 1, CableTiming stray = {})
      : kind(cable), call_ms(ms), timing(stray) {}

  Kind kind = Kind::kNative;
  // The tty cables: what one line call costs; kFt232r: one USB round trip.
  std::uint32_t call_ms = 1;
  // The tty cables only.
  CableTiming timing;
};

// The adapter `word` names, or nullopt with a one-line reason in `*error`.
std::optional<SimulatedAdapter> ParseSimulatedAdapter(std::string_view word, std::string* error);

// "virtual" or "system": the emulator's time base as the user names it.
enum class SimulatedClock { kSystem, kVirtual };
std::optional<SimulatedClock> ParseSimulatedClock(std::string_view word);

}  // namespace orv::sim
