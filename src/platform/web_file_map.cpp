#include "platform/file_map.h"

namespace orv::platform {

// The browser's in-memory files are no system files to map; the callers'
// stream path serves.
unsigned char* MapFileStart(std::FILE*, std::size_t) {
  return nullptr;
}

void UnmapFileStart(unsigned char*, std::size_t) {}

}  // namespace orv::platform
