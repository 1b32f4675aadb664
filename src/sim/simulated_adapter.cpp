#include "sim/simulated_adapter.h"

#include <charconv>

namespace orv::sim {
namespace {

constexpr std::string_view kNativeWord = "native";
constexpr std::string_view kUsbSerialWord = "usb-serial";
// Beyond this a command would outlast any controller's patience anyway.
constexpr std::uint32_t kMaxCallMs = 1000;

}  // namespace

std::optional<SimulatedAdapter> ParseSimulatedAdapter(std::string_view word, std::string* error) {
  if (word == kNativeWord) return SimulatedAdapter{};
  const std::size_t colon = word.find(':');
  if (word.substr(0, colon) != kUsbSerialWord) {
    *error = "expected native or usb-serial[:MS], got \"" + std::string(word) + "\"";
    return std::nullopt;
  }
  SimulatedAdapter adapter{SimulatedAdapter::Kind::kUsbSerial};
  if (colon == std::string_view::npos) return adapter;
  const std::string_view ms = word.substr(colon + 1);
  const auto [end, parsed] = std::from_chars(ms.data(), ms.data() + ms.size(), adapter.call_ms);
  if (parsed != std::errc() || end != ms.data() + ms.size() || adapter.call_ms == 0 ||
      adapter.call_ms > kMaxCallMs) {
    *error = "usb-serial:MS needs MS from 1 to " + std::to_string(kMaxCallMs) + ", got \"" +
             std::string(ms) + "\"";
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
