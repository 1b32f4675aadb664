#include "shell/setup_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/utf8_path.h"
#include "shell/text_format.h"

namespace orv::shell {
namespace {

constexpr long kPortNameOffset = 0;
constexpr long kLineBreakOffset = 30;
constexpr long kUpdatePathOffset = 64;
constexpr long kPoleCountOffset = 256;
constexpr long kGearRatioOffset = 260;
constexpr int kPathBlanks = 20;

// An open setup file. Reads and writes behave as a text-mode stream does on
// the system the file format comes from: a line break is stored as CR LF and
// a read of a text field stops after one.
class Record {
 public:
  static std::optional<Record> Open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr) return std::nullopt;
    return Record(file);
  }
  static std::optional<Record> Create(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    if (file == nullptr) return std::nullopt;
    return Record(file);
  }

  // Up to `max_chars` characters from `offset`, ending after a line break.
  std::string ReadText(long offset, std::size_t max_chars) {
    std::string text;
    if (std::fseek(file_.get(), offset, SEEK_SET) != 0) return text;
    while (text.size() < max_chars) {
      int c = std::fgetc(file_.get());
      if (c == EOF) break;
      if (c == '\r') {
        int next = std::fgetc(file_.get());
        if (next == '\n') {
          c = '\n';
        } else if (next != EOF) {
          std::ungetc(next, file_.get());
        }
      }
      text.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
    return text;
  }

  // Writes at `offset`; the file grows with zero bytes up to it.
  void Write(long offset, const std::string& bytes) {
    std::fseek(file_.get(), 0, SEEK_END);
    long end = std::ftell(file_.get());
    if (end < offset) {
      std::string zeros(static_cast<std::size_t>(offset - end), '\0');
      std::fwrite(zeros.data(), 1, zeros.size(), file_.get());
    }
    std::fseek(file_.get(), offset, SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), file_.get());
  }

  void Close() { file_.reset(); }

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  explicit Record(std::FILE* file) : file_(file) {}
  std::unique_ptr<std::FILE, Closer> file_;
};

// A text field as a text-mode stream writes it.
std::string TextBytes(const std::string& text) {
  std::string bytes;
  for (char c : text) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  return bytes;
}

std::string MotorDataBytes(int poles, float gear_ratio) {
  std::string bytes = FormatInt("%2d", poles);
  bytes.push_back('\0');
  bytes.push_back('\0');
  bytes += FormatFloat("%1.2f", gear_ratio);
  return bytes;
}

}  // namespace

SetupFile::SetupFile(const std::string& directory, ui::Desktop& desktop)
    : directory_(directory), desktop_(desktop) {}

std::string SetupFile::Path() const {
  if (directory_.empty()) return kSetupFileName;
  return platform::Utf8String(platform::Utf8Path(directory_) / kSetupFileName);
}

std::string SetupFile::LoadPortName(bool parallel_reachable, std::string_view missing_file_port) {
  const std::string fallback = !missing_file_port.empty() ? std::string(missing_file_port)
                               : parallel_reachable       ? "0378"
                                                          : "COM2";
  std::string port_name;
  std::optional<Record> record = Record::Open(Path());
  if (!record) {
    port_name = fallback;
    record = Record::Create(Path());
  }
  if (record) {
    std::string read = record->ReadText(kPortNameOffset, 4);
    if (!read.empty()) port_name = read;
  }
  if (!parallel_reachable && (port_name.empty() || port_name[0] != 'C')) port_name = "COM2";
  if (record) record->Write(kPortNameOffset, TextBytes(port_name));
  return port_name;
}

void SetupFile::SavePortName(const std::string& port_name) {
  std::optional<Record> record = Record::Open(Path());
  if (record) record->Write(kPortNameOffset, TextBytes(port_name));
}

int SetupFile::WriteUpdatePath(const std::string& path) {
  // The path, its NUL and the blanks must stay clear of the motor data at
  // 256: blanks are dropped as needed, a path that still does not fit is
  // not stored.
  const long room = kPoleCountOffset - kUpdatePathOffset - 1;
  if (static_cast<long>(path.size()) > room) return 1;
  std::optional<Record> record = Record::Open(Path());
  if (!record) return 1;
  record->Write(kLineBreakOffset, "\r\n");
  const long blanks = std::min<long>(kPathBlanks, room - static_cast<long>(path.size()));
  std::string field = path;
  field.push_back('\0');
  field.append(static_cast<std::size_t>(blanks), ' ');
  record->Write(kUpdatePathOffset, field);
  return 0;
}

void SetupFile::ShowOpenError() {
  desktop_.MessageBox(nullptr, "open error 'dediriv.cfg'", "Error!", ui::Buttons::kOk);
}

void SetupFile::LoadMotorData(MotorData* data) {
  std::optional<Record> record = Record::Open(Path());
  if (!record) {
    ShowOpenError();
    return;
  }
  int poles = ScanInt(record->ReadText(kPoleCountOffset, 2), 8).value_or(0);
  if (poles == 0) poles = 2;
  float ratio = ScanFloat(record->ReadText(kGearRatioOffset, 79), 8).value_or(1.0f);
  if (ratio == 0.0f) ratio = 1.0f;
  record->Close();
  data->poles = poles;
  data->gear_ratio = ratio;
  if (StoreMotorData(poles, ratio) != 0) return;
}

int SetupFile::StoreMotorData(int poles, float gear_ratio) {
  std::optional<Record> record = Record::Open(Path());
  if (!record) {
    ShowOpenError();
    return 1;
  }
  const std::string bytes = MotorDataBytes(poles, gear_ratio);
  record->Write(kPoleCountOffset, bytes);
  record->Close();
  // The ratio field has no terminator: end the file right after it, so a
  // shorter ratio does not leave the tail of a longer one behind.
  std::error_code error;
  const auto end = static_cast<std::uintmax_t>(kPoleCountOffset) + bytes.size();
  if (std::filesystem::file_size(platform::Utf8Path(Path()), error) > end && !error) {
    std::filesystem::resize_file(platform::Utf8Path(Path()), end, error);
  }
  return 0;
}

}  // namespace orv::shell
