/*
 * Turns a chosen update file into a sequence of address and data records. The path is chosen and
 * stored first; for a scrambled file, CheckUpdateFile then compares the integrity sum and sets the
 * rolling key. ReadUpdateLine puts one record line at a time into the shared state, and
 * ParseUpdateLine interprets whatever line is there. Scrambled records depend on that rolling key,
 * which moves on with each one, so they must be read in file order after the check.
 */
#include "firmware/update_file.h"

#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/utf8_path.h"

namespace orv::firmware {
namespace {

constexpr std::string_view kExtension = ".upd";
// The extension is searched from the second character on, at 250 places.
constexpr std::size_t kFirstSearchIndex = 1;
constexpr std::size_t kLastSearchIndex = 250;

// In the line "12AB:00FF" the address is 0x12AB and the data, at index 7, is 0xFF; the two
// characters after the colon are not used as a value.
constexpr std::size_t kAddressDigits = 4;
constexpr std::size_t kDataIndex = 7;
constexpr std::size_t kDataDigits = 2;
constexpr std::size_t kVersionDigits = 4;
constexpr std::size_t kVersion1Index = 1;
constexpr std::size_t kVersion2Index = 6;
constexpr char kLowestRecordChar = 0x30;
constexpr char kHighestRecordChar = 0x46;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast keeps characters above 0x7F from reaching tolower as negative values, which it does
    // not allow.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsEndOfRecords(bool read, std::uint32_t second_word) {
  return !read || second_word == kEndWord;
}

}  // namespace

// Eight digits fill the 32-bit value, so a larger limit could lose the leading ones. The text "1G"
// with a limit of 2 gives 1.
std::optional<std::uint32_t> LeadingHex(std::string_view text, std::size_t max_digits) {
  std::uint32_t value = 0;
  std::size_t digits = 0;
  while (digits < max_digits && digits < text.size()) {
    const int digit = HexDigit(text[digits]);
    if (digit < 0) break;
    value = value * 16 + static_cast<std::uint32_t>(digit);
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// For the name "a1200_13xx.upd" the digits at index 1 give 0x1200, and those at index 6 stop at
// the x and give 0x13. A position without a digit leaves its entry empty.
CompatibleVersions VersionsFromName(std::string_view name) {
  CompatibleVersions versions;
  const std::size_t starts[2] = {kVersion1Index, kVersion2Index};
  for (std::size_t i = 0; i < 2; ++i) {
    if (starts[i] >= name.size()) continue;
    if (auto value = LeadingHex(name.substr(starts[i], kVersionDigits), kVersionDigits)) {
      versions[i] = static_cast<std::uint16_t>(*value);
    }
  }
  return versions;
}

// A zero byte ends the records only as the first character of a line; further in, it is stored
// like any other. A blank line still counts as a record and returns 0.
int ReadPlainLine(std::FILE* file, std::array<char, kRecordLineChars>& line) {
  line[0] = '\0';
  int c = std::fgetc(file);
  if (c == EOF || c == 0) return -1;
  std::size_t n = 0;
  while (c != EOF && c != '\n' && c != '\r') {
    if (n + 1 < line.size()) line[n++] = static_cast<char>(c);
    c = std::fgetc(file);
  }
  line[n] = '\0';
  if (c == '\r') {
    // A lone CR ends a line too, so a character after it that is not a line feed belongs to the
    // next record and is put back.
    const int next = std::fgetc(file);
    if (next != '\n' && next != EOF) std::ungetc(next, file);
  }
  return 0;
}

// Counting leaves the file position behind the records, so a caller must go back before reading
// them.
int CountPlainRecords(std::FILE* file) {
  std::array<char, kRecordLineChars> scratch{};
  int records = 0;
  while (ReadPlainLine(file, scratch) == 0) ++records;
  return records;
}

int CountScrambledRecords(std::FILE* file) {
  int records = 0;
  for (;;) {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    const bool read = ReadWord(file, &first) && ReadWord(file, &second);
    // Within the header the end word is ordinary content and must not stop the count; only a
    // failed read does. An incomplete record at the end is not counted.
    const bool in_header = static_cast<std::size_t>(records) < kHeaderRecords;
    if (!read || (!in_header && second == kEndWord)) return records;
    ++records;
  }
}

UpdateFile::UpdateFile(UpdateState& state, ui::Desktop& desktop, shell::SetupFile& setup_file,
                       const std::string& start_directory)
    : state_(state),
      desktop_(desktop),
      setup_file_(setup_file),
      start_directory_(start_directory) {}

std::string UpdateFile::TempFilePath() const {
  if (start_directory_.empty()) return kTempFileName;
  return platform::Utf8String(platform::Utf8Path(start_directory_) / kTempFileName);
}

int UpdateFile::ChooseUpdateFile() {
  std::optional<std::string> chosen = desktop_.ChooseFile("Open a File", "*.upd");
  // The chooser's buffer holds no longer name: such a choice fails there.
  if (!chosen || chosen->empty() || chosen->size() > kUpdatePathChars) return 0;
  state_.update_path = *chosen;
  return 1;
}

int UpdateFile::StoreUpdatePath() {
  std::string& path = state_.update_path;
  if (path.empty()) return 1;
  // Opened only to prove that the path as given can be read; the handle is not kept.
  if (!OpenFile(path, "r")) return 1;

  std::optional<std::size_t> found;
  for (std::size_t i = kFirstSearchIndex;
       i <= kLastSearchIndex && i + kExtension.size() <= path.size(); ++i) {
    if (EqualsIgnoringCase(std::string_view(path).substr(i, kExtension.size()), kExtension)) {
      found = i;
      break;
    }
  }
  if (!found) return 1;
  // The first match decides: "fw/a1200.upd.txt" becomes "fw/a1200.upd", and the name taken below
  // is "a1200.upd".
  path.resize(*found + kExtension.size());

  // Both separators count here: a Windows path and one of this platform.
  std::size_t name_start = 0;
  for (std::size_t i = 0; i < *found; ++i) {
    if (IsSeparator(path[i])) name_start = i + 1;
  }
  state_.update_file_name = path.substr(name_start);
  return setup_file_.WriteUpdatePath(path) == 0 ? 0 : 1;
}

int UpdateFile::CheckUpdateFile(int controller_type) {
  // The check reads the file with the ".upd" ending. An ending that is
  // ".upd" in another case stays as it is: on a case-sensitive file system
  // it would otherwise name another file.
  std::string& path = state_.update_path;
  if (path.size() >= 3 &&
      !EqualsIgnoringCase(std::string_view(path).substr(path.size() - 3), "upd")) {
    path.replace(path.size() - 3, 3, "upd");
  }
  CFile file = OpenFile(path, "rb");
  if (!file) {
    desktop_.MessageBox(nullptr, "Cannot open input file", "ERROR!", ui::Buttons::kOk);
    return 1;
  }
  TypeKeyFor(controller_type, &state_.type_key);

  std::uint32_t seed = 0;
  std::uint32_t check = 0;
  bool header_read =
      std::fseek(file.get(), kSeedWordOffset, SEEK_SET) == 0 && ReadWord(file.get(), &seed);
  // This is also the starting key for ReadScrambledLine, so running the check again restarts the
  // key sequence.
  state_.rolling_key = InitialRollingKey(seed, state_.type_key);
  header_read = header_read && std::fseek(file.get(), kCheckWordOffset, SEEK_SET) == 0 &&
                ReadWord(file.get(), &check);
  const std::uint32_t expected = check ^ state_.rolling_key;

  std::uint32_t sum = 0;
  // The sum covers the head of the file first, then jumps to the seed word and runs on from there.
  std::fseek(file.get(), 0, SEEK_SET);
  for (std::size_t offset = 0; offset < kCoveredHeadBytes; offset += 4) {
    std::uint32_t word = 0;
    if (ReadWord(file.get(), &word)) sum += static_cast<std::uint32_t>(NibbleSum(word));
  }
  std::fseek(file.get(), kSeedWordOffset, SEEK_SET);
  std::uint32_t word = 0;
  // A file that never ends (a device, a runaway file) stops at the length
  // no real update file reaches, and fails.
  bool ended = false;
  for (std::size_t offset = kSeedWordOffset; offset < kMaxUpdateFileBytes; offset += 4) {
    // The end word stops the sum in either half of a record and is not added itself, whereas the
    // record stream looks for it only in the second half.
    if (!ReadWord(file.get(), &word) || word == kEndWord) {
      ended = true;
      break;
    }
    sum += static_cast<std::uint32_t>(NibbleSum(word));
  }
  file.reset();

  // A file too short to hold its check and seed words never passes.
  if (header_read && ended && sum == expected) return 0;
  desktop_.MessageBox(nullptr, "wrong file, code12!", "ERROR:", ui::Buttons::kOk);
  return 1;
}

int UpdateFile::ReadUpdateLine(UpdateFiles& files) {
  if (files.kind == UpdateFileKind::kPlain)
    return ReadPlainLine(files.update.get(), state_.record_line);
  return ReadScrambledLine(files);
}

// Decodes the record at the current file position with the current key, so the two must advance
// together. At the end of the records the key is left unchanged.
int UpdateFile::ReadScrambledLine(UpdateFiles& files) {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  const bool read = ReadWord(files.update.get(), &first) && ReadWord(files.update.get(), &second);
  if (IsEndOfRecords(read, second)) return -1;

  const std::uint32_t key = state_.rolling_key;
  const std::uint32_t text1 = first ^ key;
  const std::uint32_t text2 = second ^ (key + kKeyStep);
  // Each word uses one key step: this record took key and key + kKeyStep, so the next begins two
  // steps on.
  state_.rolling_key = key + 2 * kKeyStep;

  unsigned char bytes[10];
  // The lowest byte comes first: a text1 of 0x32313030 becomes the characters "0012". The second
  // word fills places 5 to 8, leaving place 4 for the colon.
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<unsigned char>(text1 >> (8 * i));
    bytes[5 + i] = static_cast<unsigned char>(text2 >> (8 * i));
  }
  // The colon is not part of the scrambled data; it is added so that both kinds of file give the
  // same line layout.
  bytes[4] = static_cast<unsigned char>(kRecordColon);
  bytes[9] = '\n';

  // A write or read that fails leaves an empty line, which no record
  // passes.
  std::array<char, kRecordLineChars>& line = state_.record_line;
  files.temp.RoundTrip(bytes, sizeof bytes, line.data(), line.size());
  return 0;
}

ParsedRecord UpdateFile::ParseUpdateLine() const {
  const char* chars = state_.record_line.data();
  // The length is bounded by the buffer and ends at the first zero byte, so a line cut short fails
  // the length checks below.
  const std::string_view line(chars, ::strnlen(chars, state_.record_line.size()));
  ParsedRecord record;
  if (line.size() < 5 || line[4] != kRecordColon) {
    record.kind = ParsedRecord::Kind::kMissingColon;
    return record;
  }
  // Set in advance so that every early return below reports a bad character.
  record.kind = ParsedRecord::Kind::kBadCharacter;
  if (line.size() < kRecordLineMeaningful) return record;
  for (std::size_t i = 0; i < kRecordLineMeaningful; ++i) {
    // Lowercase digits lie above 0x46 and are rejected here, although LeadingHex itself would
    // accept them.
    if (line[i] < kLowestRecordChar || line[i] > kHighestRecordChar) return record;
  }
  // Characters 0x3A to 0x40 pass the check above but are no digits: the
  // digits before one make the number; a field that begins with one holds
  // no number at all and is a bad character too.
  const std::optional<std::uint32_t> address =
      LeadingHex(line.substr(0, kAddressDigits), kAddressDigits);
  const std::optional<std::uint32_t> data =
      LeadingHex(line.substr(kDataIndex, kDataDigits), kDataDigits);
  if (!address || !data) return record;
  record.kind = ParsedRecord::Kind::kValid;
  record.address = static_cast<std::uint16_t>(*address);
  record.data = static_cast<std::uint8_t>(*data);
  return record;
}

}  // namespace orv::firmware
