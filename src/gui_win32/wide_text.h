// UTF-8 (the core's texts) to and from UTF-16 (the Win32 calls' texts).
#pragma once

#include <string>
#include <string_view>

namespace orv::gui_win32 {

// Invalid UTF-8 becomes U+FFFD rather than being dropped.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace orv::gui_win32
