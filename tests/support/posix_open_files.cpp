/*
 * Counts the entries of /proc/self/fd, including the descriptor the iteration itself holds open.
 */
#include <filesystem>

#include "support/open_files.h"

namespace orv::testing {

int OpenFileDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace orv::testing
