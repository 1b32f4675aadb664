// Number formatting and parsing with the C library's rules, which is what
// form fields and the setup file use ("%3d", "%8f", ...). The program keeps
// LC_NUMERIC at "C", so a decimal point is always '.'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv::shell {

// snprintf with one int or one float (taken as double) argument.
std::string FormatInt(const char* format, int value);
std::string FormatFloat(const char* format, double value);

// sscanf("%<width>d"): leading white space skipped, at most `width`
// characters of the number taken; nullopt when the text does not begin with
// a number.
std::optional<int> ScanInt(std::string_view text, int width);
// sscanf("%<width>f") into a single-precision float, decimal numbers only
// (no "nan", "inf" or hexadecimal); nullopt when the text does not begin
// with one, or with one too large for a float.
std::optional<float> ScanFloat(std::string_view text, int width);

// The first ',' becomes '.', so a decimal comma reads as a point.
std::string CommaToPoint(std::string_view text);

// The text without its leading and trailing blanks (" 10" -> "10").
std::string TrimBlanks(std::string_view text);

}  // namespace orv::shell
