// Reading a whole file that has a known largest sensible size, so that a
// device or a runaway file (/dev/zero) is refused instead of read forever.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace orv::shell {

// The file's bytes; nullopt with *error "PATH: cannot be read" or "PATH: is
// larger than MAX bytes" (it reads no more than max_bytes + 1 bytes).
std::optional<std::string> ReadFileAtMost(const std::string& path, std::size_t max_bytes,
                                          std::string* error);

}  // namespace orv::shell
