/*
 * Passes a record's bytes through an open file and hands back the first line, using a memory
 * mapping when there is one and the stream otherwise. The first successful mapping fixes the size
 * until Close, and a failed one is not tried again before then.
 */
#include "firmware/temp_line_file.h"

#include <cstring>

#include "platform/file_map.h"

namespace orv::firmware {

bool TempLineFile::Open(const std::string& path) {
  Close();
  file_ = OpenFile(path, "wb+");
  return file_ != nullptr;
}

void TempLineFile::Close() {
  if (map_ != nullptr) platform::UnmapFileStart(map_, map_size_);
  map_ = nullptr;
  map_size_ = 0;
  map_failed_ = !map_file_;
  file_.reset();
}

bool TempLineFile::Map(std::size_t size) {
  if (map_ != nullptr && map_size_ == size) return true;
  // With 10 bytes mapped, a call for 12 returns false here and goes through the stream.
  if (map_failed_ || map_ != nullptr) return false;
  map_ = platform::MapFileStart(file_.get(), size);
  if (map_ == nullptr) {
    map_failed_ = true;
    return false;
  }
  map_size_ = size;
  return true;
}

bool TempLineFile::RoundTrip(const unsigned char* bytes, std::size_t size, char* line,
                             std::size_t line_size) {
  line[0] = '\0';
  if (!file_ || line_size == 0) return false;
  if (Map(size)) {
    std::memcpy(map_, bytes, size);
    std::size_t n = 0;
    while (n + 1 < line_size && n < size) {
      line[n] = static_cast<char>(map_[n]);
      if (map_[n++] == '\n') break;
    }
    line[n] = '\0';
    return n > 0;
  }
  std::FILE* file = file_.get();
  std::rewind(file);
  if (std::fwrite(bytes, 1, size, file) != size) return false;
  // C requires repositioning between writing and reading on the same stream.
  std::rewind(file);
  if (std::fgets(line, static_cast<int>(line_size), file) == nullptr) {
    line[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace orv::firmware
