/*
 * Gives a test its own directory and reads and writes whole files as exact bytes. Paths are kept
 * as UTF-8 strings and turned into filesystem paths at each use.
 */
#include "support/temp_dir.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace orv::testing {

TempDir::TempDir() {
  // create_directory fails on a name that exists, so a fresh name is ours
  // alone, as with mkdtemp (which Windows lacks).
  std::random_device seed;
  std::mt19937_64 names(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("orventa-test-" + std::to_string(names()));
    std::error_code error;
    // False for a taken name as well as for a real error; both just try the next name, up to 100.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = platform::Utf8String(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  std::error_code error;
  // The overload with an error code, so a failed removal doesn't throw out of the destructor.
  std::filesystem::remove_all(platform::Utf8Path(path_), error);
}

std::string ReadBytes(const std::string& path) {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(platform::Utf8Path(path), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(platform::Utf8Path(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace orv::testing
