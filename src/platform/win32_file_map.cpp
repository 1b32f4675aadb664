#include "platform/file_map.h"

namespace orv::platform {

// A C stream's file cannot be mapped and stay in step with the stream on
// Windows; the callers' stream path serves.
unsigned char* MapFileStart(std::FILE*, std::size_t) {
  return nullptr;
}

void UnmapFileStart(unsigned char*, std::size_t) {}

}  // namespace orv::platform
