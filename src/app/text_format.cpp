/*
 * Converts between numbers and text with printf and scanf formats, and turns a decimal comma into
 * a point.
 */
#include "app/text_format.h"

#include <cstdio>

namespace orv::app {

// The format must take exactly one int; text beyond 63 characters is cut off.
std::string FormatInt(const char* format, int value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string FormatFloat(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Reads at most width characters after leading blanks and ignores the rest: "12345" with width 3
// gives 123. Text without a leading number gives nullopt.
std::optional<int> ScanInt(std::string_view text, int width) {
  const std::string copy(text);
  const std::string format = "%" + std::to_string(width) + "d";
  int value = 0;
  if (std::sscanf(copy.c_str(), format.c_str(), &value) != 1) return std::nullopt;
  return value;
}

std::optional<float> ScanFloat(std::string_view text, int width) {
  const std::string copy(text);
  const std::string format = "%" + std::to_string(width) + "f";
  float value = 0;
  if (std::sscanf(copy.c_str(), format.c_str(), &value) != 1) return std::nullopt;
  return value;
}

// Replaces the first comma only: "1,2,3" becomes "1.2,3".
std::string CommaToPoint(std::string_view text) {
  std::string copy(text);
  const std::size_t comma = copy.find(',');
  if (comma != std::string::npos) copy[comma] = '.';
  return copy;
}

}  // namespace orv::app
