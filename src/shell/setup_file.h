// dediriv.cfg, the setup file: a record with fixed offsets, read and written
// in place, byte for byte the same on every platform.
//
//   0    4  port name ("COM1".."COM8", "0278", "0378", "03BC")
//   30   2  CR LF, written with the update path
//   64   n  update path, one NUL, up to 20 blanks (never past offset 255)
//   256  2  pole count "%2d"
//   258  2  two NUL bytes
//   260  .. gear ratio "%1.2f"; the file ends right after it
//
// Bytes skipped over read as zero. Each operation opens and closes the file.
#pragma once

#include <string>
#include <string_view>

#include "ui/desktop.h"

namespace orv::shell {

inline constexpr const char* kSetupFileName = "dediriv.cfg";

struct MotorData {
  int poles = 2;
  float gear_ratio = 1.0f;
};

class SetupFile {
 public:
  // `directory` is the start directory ("" = relative to the process's
  // working directory). `desktop` shows the motor-data open error.
  SetupFile(const std::string& directory, ui::Desktop& desktop);

  std::string Path() const;

  // Reads the port name, creating the file with `missing_file_port` (when
  // given) or else the default name when it is missing; a name that is no
  // COM name is forced to "COM2" when no parallel port can be reached.
  // Writes the name back.
  std::string LoadPortName(bool parallel_reachable, std::string_view missing_file_port = {});
  // Writes the port name at offset 0; nothing is shown when it fails.
  void SavePortName(const std::string& port_name);
  // Writes CR LF at 30 and the path at 64. 0 on success, 1 when the file
  // cannot be opened or the path cannot fit before the motor data.
  int WriteUpdatePath(const std::string& path);
  // Reads pole count and gear ratio (2 and 1.0 for missing or zero values)
  // and writes both back in normal form. On an open failure shows
  // "open error 'dediriv.cfg'" and leaves *data as it was.
  void LoadMotorData(MotorData* data);
  // 0 on success; 1 with the open error shown.
  int StoreMotorData(int poles, float gear_ratio);

 private:
  void ShowOpenError();

  const std::string& directory_;
  ui::Desktop& desktop_;
};

}  // namespace orv::shell
