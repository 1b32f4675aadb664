// What the benchmarks share: a temporary start directory and a firmware
// image with a pattern in every byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "firmware/update_packer.h"

namespace orv {

class BenchDir {
 public:
  // A name that create_directory makes anew is ours alone, as with mkdtemp
  // (which Windows lacks).
  BenchDir() {
    std::random_device seed;
    std::mt19937_64 names(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate = base / ("orventa-bench-" + std::to_string(names()));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate.string();
    }
  }
  ~BenchDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::string path_;
};

inline firmware::FirmwareImage PatternImage(int bytes) {
  firmware::FirmwareImage image;
  for (int i = 0; i < bytes; ++i) {
    image.bytes[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(i * 37 + 5);
  }
  return image;
}

}  // namespace orv
