// Paths are UTF-8 text in this program, on every system. A filesystem path
// made from or turned into narrow text takes the system's own narrow
// encoding, which on Windows is not UTF-8 in the C library's locale: these
// two convert as UTF-8 everywhere.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orv::platform {

inline std::filesystem::path Utf8Path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8String(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace orv::platform
