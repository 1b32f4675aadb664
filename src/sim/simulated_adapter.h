// Which emulated adapter cable the program talks to, as the user names it:
// "native" (a mainboard RS-232 port), "usb-serial[:MS]" (a USB-serial
// cable whose every line call costs MS ms, 1 by default) or "ft232r[:MS]"
// (an FTDI FT232R cable in bit-bang mode, MS ms per USB round trip).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv::sim {

struct SimulatedAdapter {
  enum class Kind { kNative, kUsbSerial, kFt232r };
  Kind kind = Kind::kNative;
  // kUsbSerial: what one line call costs; kFt232r: one USB round trip.
  std::uint32_t call_ms = 1;
};

// The adapter `word` names, or nullopt with a one-line reason in `*error`.
std::optional<SimulatedAdapter> ParseSimulatedAdapter(std::string_view word, std::string* error);

// "virtual" or "system": the emulator's time base as the user names it.
enum class SimulatedClock { kSystem, kVirtual };
std::optional<SimulatedClock> ParseSimulatedClock(std::string_view word);

}  // namespace orv::sim
