/*
 * Implements the update tests' rig and their data helpers. RunUpdate queues a path and runs the
 * update on a recorder that notes status texts and passes them to the main window; afterwards
 * tests query boxes, statuses and flash. ScrambleLines builds scrambled files without the packer,
 * so the reader is tested against a second source.
 */
#include "firmware/update_fixture.h"

#include <cstdio>
#include <filesystem>

#include "firmware/update_file_format.h"
#include "resources/control_ids.h"

namespace orv::testing {
namespace {

std::string TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 1 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

void PutWord(std::string& out, std::size_t offset, std::uint32_t word) {
  for (std::size_t i = 0; i < 4; ++i) out[offset + i] = static_cast<char>(word >> (8 * i));
}

std::uint32_t WordAt(const std::string& bytes, std::size_t offset) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // The step through unsigned char matters where char is signed: 0xF0 would otherwise widen to
    // 0xFFFFFFF0 and overwrite the higher bytes.
    word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return word;
}

}  // namespace

void StatusRecorder::SetItemText(int id, std::string_view text) {
  if (id == res::kStatusField) texts_.push_back(TrimRight(text));
  window_.SetItemText(id, text);
}

UpdateRig::UpdateRig(RigOptions options)
    : rig_(std::move(options)), recorder_(rig_.OpenMainWindow()) {}

std::string UpdateRig::Write(const std::string& name, const std::string& bytes) {
  WriteBytes(File(name), bytes);
  return File(name);
}

bool UpdateRig::Exists(const std::string& name) const {
  return std::filesystem::exists(File(name));
}

void UpdateRig::RunUpdate(const std::string& path) {
  // Old records are cleared before the run, so what tests read afterwards belongs to this run
  // alone.
  desktop().ClearTranscript();
  recorder_.Clear();
  boot_loader().ClearLog();
  controller().ClearLog();
  desktop().QueueChosenFile(path);
  rig_.app().BeginCommand();
  rig_.app().firmware_update().Run(recorder_);
}

std::vector<std::string> UpdateRig::Boxes() {
  std::vector<std::string> boxes;
  for (const ui::DesktopEvent& event : rig_.desktop().MessageBoxes()) {
    boxes.push_back(event.caption + "|" + event.text);
  }
  return boxes;
}

std::string UpdateRig::StatusText() {
  return TrimRight(rig_.main().Text(res::kStatusField));
}

bool UpdateRig::StatusEnabled() {
  return rig_.main().IsItemEnabled(res::kStatusField);
}

firmware::FirmwareImage TestImage(std::uint16_t first, int count, int salt) {
  firmware::FirmwareImage image;
  for (int i = 0; i < count; ++i) {
    const auto address = static_cast<std::uint16_t>(first + i);
    // As 37 is odd, 256 neighbouring addresses give 256 different bytes, so shifted data shows up.
    image.bytes[address] = static_cast<std::uint8_t>((address * 37 + salt * 11 + 5) & 0xFF);
  }
  return image;
}

std::string ScrambleLines(const std::vector<std::string>& lines, int controller_type) {
  using namespace firmware;
  std::uint32_t type_key = 0;
  TypeKeyFor(controller_type, &type_key);
  const std::uint32_t seed = 0x01020304;
  std::string out(kHeaderBytes, '\0');
  out[0] = 'T';
  PutWord(out, kSeedWordOffset, seed);
  std::uint32_t key = InitialRollingKey(seed, type_key);
  const std::uint32_t first_key = key;
  for (const std::string& line : lines) {
    std::string text = line;
    text.resize(9, '\0');
    // The colon at index 4 is not stored, which is how nine characters fit eight bytes:
    // "0000:0011" becomes the words "0000" and "0011".
    const std::uint32_t w1 = WordAt(text, 0) ^ key;
    const std::uint32_t w2 = WordAt(text, 5) ^ (key + kKeyStep);
    key += 2 * kKeyStep;
    out.append(8, '\0');
    PutWord(out, out.size() - 8, w1);
    PutWord(out, out.size() - 4, w2);
  }
  std::uint32_t sum = 0;
  // The seed and records must be in place before summing. The check word is written last, into the
  // gap from 76 to 87 that both loops leave out.
  for (std::size_t offset = 0; offset < 76; offset += 4) sum += NibbleSum(WordAt(out, offset));
  for (std::size_t offset = 88; offset + 4 <= out.size(); offset += 4) {
    if (WordAt(out, offset) == kEndWord) break;
    sum += static_cast<std::uint32_t>(NibbleSum(WordAt(out, offset)));
  }
  PutWord(out, kCheckWordOffset, sum ^ first_key);
  return out;
}

// Compares only addresses the image holds and reports the first difference; an address beyond the
// flash counts as one.
std::string FlashMismatch(const sim::Flash& flash, const firmware::FirmwareImage& image) {
  for (const auto& [address, data] : image.bytes) {
    if (address >= flash.size() || flash[address] != data) {
      char text[64];
      std::snprintf(text, sizeof text, "at %04X: flash %02X, image %02X",
                    static_cast<unsigned>(address),
                    address < flash.size() ? static_cast<unsigned>(flash[address]) : 0u,
                    static_cast<unsigned>(data));
      return text;
    }
  }
  return "";
}

}  // namespace orv::testing
