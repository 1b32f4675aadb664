#include "shell/bounded_file.h"

#include <cstdio>
#include <memory>

namespace orv::shell {

std::optional<std::string> ReadFileAtMost(const std::string& path, std::size_t max_bytes,
                                          std::string* error) {
  // C stdio rather than a stream: a signal that cuts a wait for a FIFO's
  // data ends the read (the streams would read on).
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) {
    *error = path + ": cannot be read";
    return std::nullopt;
  }
  std::string bytes(max_bytes + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  if (std::ferror(file.get()) != 0) {
    *error = path + ": cannot be read";
    return std::nullopt;
  }
  if (bytes.size() > max_bytes) {
    *error = path + ": is larger than " + std::to_string(max_bytes) + " bytes";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace orv::shell
