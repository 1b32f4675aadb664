/*
 * Turns numbers into text through the C library's formatting and reads them back from the start of
 * a text, reporting failure as nullopt rather than as a special value. The functions keep no state
 * between calls. CommaToPoint and TrimBlanks return cleaned copies, which a caller can pass on to
 * the scanners.
 */
#include "shell/text_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orv::shell {

std::string FormatInt(const char* format, int value) {
  // Output beyond 63 characters is cut off, because snprintf keeps the last place for the
  // terminator. `format` must hold a single conversion, and it must take an int.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string FormatFloat(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::optional<int> ScanInt(std::string_view text, int width) {
  // sscanf needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  const std::string format = "%" + std::to_string(width) + "d";
  int value = 0;
  if (std::sscanf(copy.c_str(), format.c_str(), &value) != 1) return std::nullopt;
  return value;
}

std::optional<float> ScanFloat(std::string_view text, int width) {
  // Decimal digits only: the C library would also take "nan", "inf" and
  // hexadecimal numbers, which the form fields and the setup file must read
  // as no number (or as the decimal number they start with).
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) ++at;
  // The width counts from the first character after the white space, sign and point included: "
  // 12345" with width 3 leaves "123".
  const std::string_view field = text.substr(at, width > 0 ? static_cast<std::size_t>(width) : 0);
  auto digits = [&field](std::size_t from) {
    while (from < field.size() && std::isdigit(static_cast<unsigned char>(field[from])) != 0) {
      ++from;
    }
    return from;
  };
  std::size_t end = 0;
  if (end < field.size() && (field[end] == '+' || field[end] == '-')) ++end;
  const std::size_t mantissa = end;
  end = digits(end);
  std::size_t count = end - mantissa;
  if (end < field.size() && field[end] == '.') {
    const std::size_t fraction = end + 1;
    end = digits(fraction);
    count += end - fraction;
  }
  // A lone sign or point is no number, while ".5" and "5." have one digit and pass.
  if (count == 0) return std::nullopt;
  if (end < field.size() && (field[end] == 'e' || field[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < field.size() && (field[exponent] == '+' || field[exponent] == '-')) ++exponent;
    const std::size_t exponent_end = digits(exponent);
    // An exponent without digits is left out: "2e5" is read whole, "2e+" as 2.
    if (exponent_end > exponent) end = exponent_end;
  }
  // The copy stops where the accepted number stops, so strtof cannot read further: from "0x1F" it
  // gets "0".
  const std::string number(field.substr(0, end));
  // Too large for a float: no number rather than an infinite value.
  const float value = std::strtof(number.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::string CommaToPoint(std::string_view text) {
  std::string copy(text);
  const std::size_t comma = copy.find(',');
  if (comma != std::string::npos) copy[comma] = '.';
  return copy;
}

std::string TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Must come before substr, which throws when it is asked to start at npos.
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace orv::shell
