/*
 * Splits a --simulate value into port name and controller file at its first '='; the text before
 * it decides which form applies.
 */
#include "sim/simulate_option.h"

#include <cctype>

namespace orv::sim {
namespace {

constexpr std::string_view kComPrefix = "COM";

}  // namespace

std::optional<SimulateChoice> ParseSimulateOption(std::string_view value, std::string* error) {
  const std::string_view name = value.substr(0, value.find('='));
  // A digit must follow, so COMMON.txt is a file, while COM1.txt and COM10 are taken as ports and
  // refused below.
  const bool com_like = name.size() > kComPrefix.size() && name.substr(0, 3) == kComPrefix &&
                        std::isdigit(static_cast<unsigned char>(name[3])) != 0;
  if (!com_like) return SimulateChoice{{}, std::string(value)};
  if (name.size() != kComPrefix.size() + 1 || name[3] < '1' || name[3] > '8') {
    *error = std::string(name) + " is not a port from COM1 to COM8";
    return std::nullopt;
  }
  SimulateChoice choice{std::string(name), {}};
  if (name.size() < value.size()) {
    choice.controller_file = std::string(value.substr(name.size() + 1));
    // COM3 alone is fine, but COM3= is refused.
    if (choice.controller_file.empty()) {
      *error = "no controller file after " + std::string(name) + "=";
      return std::nullopt;
    }
  }
  return choice;
}

}  // namespace orv::sim
