#include "shell/bounded_file.h"

#include <fstream>

namespace orv::shell {

std::optional<std::string> ReadFileAtMost(const std::string& path, std::size_t max_bytes,
                                          std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = path + ": cannot be read";
    return std::nullopt;
  }
  std::string bytes(max_bytes + 1, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) {
    *error = path + ": cannot be read";
    return std::nullopt;
  }
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  if (bytes.size() > max_bytes) {
    *error = path + ": is larger than " + std::to_string(max_bytes) + " bytes";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace orv::shell
