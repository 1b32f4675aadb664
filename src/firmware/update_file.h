// The update file: choosing it, remembering its path, the integrity check
// of a scrambled file, and the stream of record lines "AAAA:XXDD" of both
// kinds of file.
//
// A plain file is text, one record per line, recognised by a colon as its
// fifth byte; a scrambled file has a 160-byte header and 8-byte records that
// descramble into record lines through the temporary file "temp.tmp" in the
// start directory (update_file_format.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "firmware/c_file.h"
#include "firmware/temp_line_file.h"
#include "firmware/update_state.h"
#include "shell/setup_file.h"
#include "ui/desktop.h"

namespace orv::firmware {

inline constexpr const char* kTempFileName = "temp.tmp";

enum class UpdateFileKind { kPlain, kScrambled };

// The files a running update holds open.
struct UpdateFiles {
  UpdateFileKind kind = UpdateFileKind::kPlain;
  CFile update;       // text mode for a plain file, binary for a scrambled one
  TempLineFile temp;  // scrambled files only
  void CloseAll() {
    update.reset();
    temp.Close();
  }
};

struct ParsedRecord {
  enum class Kind { kValid, kMissingColon, kBadCharacter };
  Kind kind = Kind::kMissingColon;
  std::uint16_t address = 0;
  std::uint8_t data = 0;
};

// The versions an update file fits, from its name.
using CompatibleVersions = std::array<std::optional<std::uint16_t>, 2>;
CompatibleVersions VersionsFromName(std::string_view update_file_name);

// Leading hexadecimal digits (either case), at most `max_digits`; nullopt
// when the text does not begin with one.
std::optional<std::uint32_t> LeadingHex(std::string_view text, std::size_t max_digits);

// Reads one plain record line into `line` (always terminated). A line longer
// than the buffer keeps its first characters; the rest up to the line end is
// skipped, so the next record starts on the next line. A CR LF pair is one
// line end. -1 at the end of the file or at a zero byte.
int ReadPlainLine(std::FILE* file, std::array<char, kRecordLineChars>& line);
// The records ReadPlainLine would give from the current position.
int CountPlainRecords(std::FILE* file);
// The 8-byte records of a scrambled file from its start up to where the
// record stream ends; the header counts as its 20 records.
int CountScrambledRecords(std::FILE* file);

class UpdateFile {
 public:
  // `start_directory` holds "temp.tmp"; "" is the working directory.
  UpdateFile(UpdateState& state, ui::Desktop& desktop, shell::SetupFile& setup_file,
             const std::string& start_directory);

  UpdateState& state() { return state_; }

  // 1 when a non-empty name came back from the chooser (now in UpdatePath).
  int ChooseUpdateFile();
  // Cuts the path after its ".upd", takes the update file name and writes
  // the path into the setup file. 0 on success.
  int StoreUpdatePath();
  // 0 when a scrambled file's integrity sum matches; 1 with its box shown.
  // Sets the rolling key whenever the file opens.
  int CheckUpdateFile(int controller_type);
  // 0 with a record line in the buffer, -1 when the records are exhausted.
  int ReadUpdateLine(UpdateFiles& files);
  ParsedRecord ParseUpdateLine() const;

  std::string TempFilePath() const;

 private:
  int ReadScrambledLine(UpdateFiles& files);

  UpdateState& state_;
  ui::Desktop& desktop_;
  shell::SetupFile& setup_file_;
  const std::string& start_directory_;
};

}  // namespace orv::firmware
