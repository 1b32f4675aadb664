#include "sim/simulated_adapter.h"

#include <array>
#include <charconv>

namespace orv::sim {
namespace {

struct AdapterWord {
  std::string_view word;
  SimulatedAdapter::Kind kind;
  bool takes_ms;  // ":MS" may follow
};

constexpr std::array kAdapterWords{
    AdapterWord{"native", SimulatedAdapter::Kind::kNative, false},
    AdapterWord{"usb-serial", SimulatedAdapter::Kind::kUsbSerial, true},
    AdapterWord{"ft232r", SimulatedAdapter::Kind::kFt232r, true},
};
constexpr std::string_view kExpected = "native, usb-serial[:MS] or ft232r[:MS]";
// Beyond this a command would outlast any controller's patience anyway.
constexpr std::uint32_t kMaxCallMs = 1000;

}  // namespace

std::optional<SimulatedAdapter> ParseSimulatedAdapter(std::string_view word, std::string* error) {
  const std::size_t colon = word.find(':');
  const std::string_view name = word.substr(0, colon);
  const AdapterWord* row = nullptr;
  for (const AdapterWord& candidate : kAdapterWords) {
    if (candidate.word == name && (colon == std::string_view::npos || candidate.takes_ms)) {
      row = &candidate;
    }
  }
  if (row == nullptr) {
    *error = "expected " + std::string(kExpected) + ", got \"" + std::string(word) + "\"";
    return std::nullopt;
  }
  SimulatedAdapter adapter{row->kind};
  if (colon == std::string_view::npos) return adapter;
  const std::string_view ms = word.substr(colon + 1);
  const auto [end, parsed] = std::from_chars(ms.data(), ms.data() + ms.size(), adapter.call_ms);
  if (parsed != std::errc() || end != ms.data() + ms.size() || adapter.call_ms == 0 ||
      adapter.call_ms > kMaxCallMs) {
    *error = std::string(name) + ":MS needs MS from 1 to " + std::to_string(kMaxCallMs) +
             ", got \"" + std::string(ms) + "\"";
    return std::nullopt;
  }
  return adapter;
}

std::optional<SimulatedClock> ParseSimulatedClock(std::string_view word) {
  if (word == "virtual") return SimulatedClock::kVirtual;
  if (word == "system") return SimulatedClock::kSystem;
  return std::nullopt;
}

}  // namespace orv::sim
