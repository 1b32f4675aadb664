// Small UTF-8 helpers shared by the window layers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv::ui {

// The first `max_chars` characters (code points) of `text`.
std::string Utf8Prefix(std::string_view text, std::size_t max_chars);

// Where a sorted list box puts `text`: after every item that sorts before or
// equal to it (byte order, which is the order of our ASCII-led items).
int SortedInsertPosition(const std::vector<std::string>& items, std::string_view text);

// The text with everything but the digits 0-9 removed.
std::string DigitsOnly(std::string_view text);

// The text fit for a message line: every byte that is not part of a valid
// UTF-8 character, and every control character, as \xNN; a backslash as \\.
std::string EscapedForDisplay(std::string_view text);

}  // namespace orv::ui
