// The temporary file through which each descrambled record passes: the
// record is written at its start and one line is read back from there, so
// that the line ends where the text ends (a line feed or zero byte in a
// record cuts it).
//
// The file's few bytes are mapped into memory while it is open, so the
// round trip costs no system call per record; where the mapping is not to
// be had the file's stream does the same.
#pragma once

#include <cstddef>
#include <string>

#include "firmware/c_file.h"

namespace orv::firmware {

class TempLineFile {
 public:
  // `map_file` false: always the stream (the fallback, for tests).
  explicit TempLineFile(bool map_file = true) : map_file_(map_file), map_failed_(!map_file) {}
  ~TempLineFile() { Close(); }
  TempLineFile(const TempLineFile&) = delete;
  TempLineFile& operator=(const TempLineFile&) = delete;

  // Creates or empties the file (mode "wb+"); false when that fails.
  bool Open(const std::string& path);
  void Close();
  explicit operator bool() const { return file_ != nullptr; }

  // Writes `size` bytes at the start of the file, then reads one line back
  // as fgets does: up to and with the first line feed, at most
  // `line_size` - 1 characters, always terminated. False (and an empty
  // line) when the write or the read fails.
  bool RoundTrip(const unsigned char* bytes, std::size_t size, char* line, std::size_t line_size);

 private:
  bool Map(std::size_t size);

  CFile file_;
  unsigned char* map_ = nullptr;
  std::size_t map_size_ = 0;
  bool map_file_ = true;
  bool map_failed_ = false;
};

}  // namespace orv::firmware
