// UTF-8 (the core's texts and paths) to and from UTF-16 (the wide Win32
// calls' texts). Windows builds only.
#pragma once

#include <string>
#include <string_view>

namespace orv::platform {

// Invalid UTF-8 becomes U+FFFD rather than being dropped.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace orv::platform
