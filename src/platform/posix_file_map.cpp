/*
 * Sizes a file and maps its start shared, so that stores reach the file itself.
 */
#include <sys/mman.h>
#include <unistd.h>

#include "platform/file_map.h"

namespace orv::platform {

unsigned char* MapFileStart(std::FILE* file, std::size_t size) {
  const int fd = ::fileno(file);
  // Touching mapped pages past the file's end raises SIGBUS, so the size comes first.
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) return nullptr;
  void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return map == MAP_FAILED ? nullptr : static_cast<unsigned char*>(map);
}

void UnmapFileStart(unsigned char* map, std::size_t size) {
  ::munmap(map, size);
}

}  // namespace orv::platform
