// The first bytes of an open file mapped into memory, where the system
// offers it; callers keep a stream path for where it does not.
#pragma once

#include <cstddef>
#include <cstdio>

namespace orv::platform {

// Grows or cuts `file` to `size` bytes and maps them for reading and
// writing, shared with the file. nullptr when that cannot be had.
unsigned char* MapFileStart(std::FILE* file, std::size_t size);
// Ends a mapping that MapFileStart returned.
void UnmapFileStart(unsigned char* map, std::size_t size);

}  // namespace orv::platform
