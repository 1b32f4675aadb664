// The update file as the firmware update reads it: the kind by the fifth
// byte, the integrity check of a scrambled file, the record count and every
// record line through the temporary file, each line parsed.
//
// Input: the file's bytes. When the free header word at 84 has its lowest
// bit set, the target writes the right check word at 80 first, so that
// inputs reach a passing check as well as a failing one.

#include <cstdint>
#include <cstring>
#include <string>

#include "firmware/update_file.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/quiet_desktop.h"
#include "shell/setup_file.h"
#include "support/temp_dir.h"

namespace {

using namespace orv;
using namespace orv::firmware;

constexpr int kControllerType = kControllerType21;

std::uint32_t WordAt(const std::string& bytes, std::size_t offset) {
  std::uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return word;
}

void PutWord(std::string& bytes, std::size_t offset, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(word >> (8 * i));
}

// The check word a scrambled file needs to pass, from the format's own
// definition of the sum.
void MakeCheckPass(std::string& bytes) {
  if (bytes.size() < kHeaderBytes || (WordAt(bytes, kFreeWord2Offset) & 1) == 0) return;
  std::uint32_t key = 0;
  TypeKeyFor(kControllerType, &key);
  std::uint32_t sum = 0;
  for (std::size_t offset = 0; offset < kCoveredHeadBytes; offset += 4) {
    sum += NibbleSum(WordAt(bytes, offset));
  }
  for (std::size_t offset = kSeedWordOffset; offset + 4 <= bytes.size(); offset += 4) {
    const std::uint32_t word = WordAt(bytes, offset);
    if (word == kEndWord) break;
    sum += NibbleSum(word);
  }
  PutWord(bytes, kCheckWordOffset, sum ^ InitialRollingKey(WordAt(bytes, kSeedWordOffset), key));
}

void WriteFile(const std::string& path, const std::string& bytes) {
  CFile file = OpenFile(path, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file.get());
}

// Reads every record line the way the sending loop does; returns how many.
int ReadAllLines(UpdateFile& update_file, UpdateFiles& files, std::size_t file_size) {
  int lines = 0;
  while (update_file.ReadUpdateLine(files) == 0) {
    ++lines;
    // Every line takes at least one byte of the file: more lines than
    // bytes would be a reader that never ends.
    fuzz::Require(static_cast<std::size_t>(lines) <= file_size, "records end with the file");
    const auto& line = update_file.state().record_line;
    fuzz::Require(std::memchr(line.data(), '\0', line.size()) != nullptr,
                  "the record line is terminated");
    const ParsedRecord record = update_file.ParseUpdateLine();
    if (record.kind == ParsedRecord::Kind::kValid) {
      fuzz::Require(line[4] == ':', "a valid record has its colon");
    }
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const testing::TempDir dir;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  MakeCheckPass(bytes);
  const std::string path = dir.File("V2105.upd");
  WriteFile(path, bytes);

  fuzz::QuietDesktop desktop;
  shell::SetupFile setup_file(dir.path(), desktop);
  UpdateState state;
  state.update_path = path;
  UpdateFile update_file(state, desktop, setup_file, dir.path());

  UpdateFiles files;
  const bool plain = size > kKindByteOffset && bytes[kKindByteOffset] == kRecordColon;
  if (plain) {
    files.kind = UpdateFileKind::kPlain;
    files.update = OpenFile(path, "r");
    const int counted = CountPlainRecords(files.update.get());
    files.update = OpenFile(path, "r");
    fuzz::Require(ReadAllLines(update_file, files, size) == counted,
                  "the plain count is the records read");
  } else {
    const bool passed = update_file.CheckUpdateFile(kControllerType) == 0;
    fuzz::Require(passed == (desktop.message_boxes() == 0), "a failed check shows its box");
    files.kind = UpdateFileKind::kScrambled;
    files.update = OpenFile(path, "rb");
    const int counted = CountScrambledRecords(files.update.get());
    files.update = OpenFile(path, "rb");
    fuzz::Require(files.temp.Open(update_file.TempFilePath()), "temp.tmp opens");
    std::fseek(files.update.get(), kHeaderBytes, SEEK_SET);
    const int lines = ReadAllLines(update_file, files, size);
    if (size >= kHeaderBytes) {
      fuzz::Require(counted == lines + static_cast<int>(kHeaderRecords),
                    "the scrambled count is the header and the records read");
    }
  }
  files.CloseAll();
  return 0;
}
