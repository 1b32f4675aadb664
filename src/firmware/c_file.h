// An open C stream that closes itself: every way out of an operation closes
// the files it opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace orv::firmware {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using CFile = std::unique_ptr<std::FILE, FileCloser>;

inline CFile OpenFile(const std::string& path, const char* mode) {
  return CFile(std::fopen(path.c_str(), mode));
}

// One 32-bit little-endian word; false when fewer than four bytes remain.
inline bool ReadWord(std::FILE* file, std::uint32_t* word) {
  unsigned char bytes[4];
  if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
  *word = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
          static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return true;
}

}  // namespace orv::firmware
