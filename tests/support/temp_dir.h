// A fresh directory under the system's temporary directory, removed again
// with everything in it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/utf8_path.h"

namespace orv::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `name` in the directory, joined with the system's separator (UTF-8,
  // as every path in the program).
  std::string File(const std::string& name) const {
    return platform::Utf8String(platform::Utf8Path(path_) / platform::Utf8Path(name));
  }

 private:
  std::string path_;
};

// Whole-file helpers for byte comparisons.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace orv::testing
