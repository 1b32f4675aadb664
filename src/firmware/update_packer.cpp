/*
 * Reads Intel HEX or raw binary into an image sorted by address and writes it out as a plain or
 * scrambled update file. Both writers start from the same nine-character record line; the
 * scrambled one takes its two four-character halves as words and XORs them with a rolling key.
 * There the seed is settled first, because every stored word depends on it, then header and
 * records are laid out, and the check word is computed from those bytes.
 */
#include "firmware/update_packer.h"

#include <array>
#include <cstdio>
#include <vector>

#include "firmware/update_file_format.h"

namespace orv::firmware {
namespace {

// One past the highest address that the image's 16-bit keys and a record line's four hex digits
// can hold.
constexpr std::uint32_t kAddressSpace = 0x10000;
constexpr std::uint32_t kHeaderMagic = 0x5556524F;  // "ORVU"
constexpr std::uint32_t kFormatVersion = 1;         // keeps byte 4 off ':'
constexpr int kDataRecord = 0x00;
constexpr int kEndRecord = 0x01;
constexpr int kSegmentRecord = 0x02;
constexpr int kSegmentStartRecord = 0x03;
constexpr int kLinearRecord = 0x04;
constexpr int kLinearStartRecord = 0x05;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<FirmwareImage> Fail(std::string* error, std::size_t line, const std::string& what) {
  if (error != nullptr) *error = "line " + std::to_string(line) + ": " + what;
  return std::nullopt;
}

// The fixed width matters: PackScrambled takes the address digits at index 0 and the "00DD" part
// at index 5, leaving out the colon.
std::string RecordLine(std::uint16_t address, std::uint8_t data) {
  char line[16];
  std::snprintf(line, sizeof line, "%04X:00%02X", static_cast<unsigned>(address),
                static_cast<unsigned>(data));
  return line;
}

// The first character lands in the low byte, so "1234" gives 0x34333231. The cast to unsigned char
// keeps a negative char from setting the higher bytes.
std::uint32_t TextWord(const std::string& text, std::size_t first) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    word |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[first + i])) << (8 * i);
  }
  return word;
}

// Overwrites four bytes in place, so `out` must already reach past offset + 3; AppendWord is the
// one that grows it.
void PutWord(std::string& out, std::size_t offset, std::uint32_t word) {
  for (std::size_t i = 0; i < 4; ++i) out[offset + i] = static_cast<char>(word >> (8 * i));
}

void AppendWord(std::string& out, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(word >> (8 * i)));
}

// A start for the seed that differs from image to image.
std::uint32_t SeedOf(const FirmwareImage& image) {
  // Depends on nothing but the image, so packing the same image for the same type gives the same
  // file again.
  std::uint32_t hash = 2166136261u;
  for (const auto& [address, data] : image.bytes) {
    hash = (hash ^ address) * 16777619u;
    hash = (hash ^ data) * 16777619u;
  }
  return hash;
}

}  // namespace

std::optional<FirmwareImage> ParseIntelHex(std::string_view text, std::string* error) {
  FirmwareImage image;
  std::uint32_t base = 0;
  std::size_t line_number = 0;
  bool ended = false;
  std::size_t pos = 0;
  while (pos < text.size() && !ended) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // After a last line without a newline this lies past the end of the text, which the loop
    // condition catches.
    pos = end + 1;
    ++line_number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    if (line.empty()) continue;
    if (line[0] != ':') return Fail(error, line_number, "no ':' at the start");
    line.remove_prefix(1);
    if (line.size() % 2 != 0 || line.size() < 10) {
      return Fail(error, line_number, "bad record length");
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < line.size(); i += 2) {
      const int hi = HexValue(line[i]);
      const int lo = HexValue(line[i + 1]);
      if (hi < 0 || lo < 0) return Fail(error, line_number, "not a hex digit");
      bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    const std::size_t count = bytes[0];
    // Besides the data there are five bytes: the count, two for the address, the type and the
    // checksum.
    if (bytes.size() != count + 5) {
      return Fail(error, line_number, "byte count does not match");
    }
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    // The checksum byte brings the total to 0 modulo 256: for ":00000001FF", 0x01 + 0xFF = 0x100,
    // which wraps to 0.
    if (sum != 0) return Fail(error, line_number, "checksum wrong");
    const std::uint32_t offset = static_cast<std::uint32_t>(bytes[1]) << 8 | bytes[2];
    const int type = bytes[3];
    const std::uint8_t* data = bytes.data() + 4;
    // Call only once count is known to be 2; a shorter record has no second data byte to read.
    auto word16 = [&]() { return static_cast<std::uint32_t>(data[0]) << 8 | data[1]; };
    switch (type) {
      case kDataRecord:
        for (std::size_t i = 0; i < count; ++i) {
          const std::uint32_t address = base + offset + static_cast<std::uint32_t>(i);
          // Tested before the cast below, which would otherwise wrap 0x10000 to address 0. A byte
          // given twice keeps its last value.
          if (address >= kAddressSpace) {
            return Fail(error, line_number, "address beyond 64 KiB");
          }
          image.bytes[static_cast<std::uint16_t>(address)] = data[i];
        }
        break;
      case kEndRecord:
        ended = true;
        break;
      case kSegmentRecord:
      case kLinearRecord:
        if (count != 2) return Fail(error, line_number, "bad address record");
        // Replaces the base until the next address record. Segment 0x0100 gives base 0x1000;
        // linear 0x0001 gives 0x10000, so data after it is refused.
        base = type == kSegmentRecord ? word16() << 4 : word16() << 16;
        break;
      case kSegmentStartRecord:
      case kLinearStartRecord:
        break;
      default:
        return Fail(error, line_number, "unknown record type");
    }
  }
  if (!ended) return Fail(error, line_number, "no end record");
  return image;
}

FirmwareImage ImageFromBinary(std::string_view bytes, std::uint16_t base) {
  FirmwareImage image;
  // With base 0xFFFE and four bytes, the first two are kept.
  for (std::size_t i = 0; i < bytes.size() && base + i < kAddressSpace; ++i) {
    image.bytes[static_cast<std::uint16_t>(base + i)] = static_cast<std::uint8_t>(bytes[i]);
  }
  return image;
}

std::string PackPlain(const FirmwareImage& image) {
  std::string out;
  for (const auto& [address, data] : image.bytes) out += RecordLine(address, data) + "\r\n";
  return out;
}

std::string PackScrambled(const FirmwareImage& image, int controller_type) {
  std::uint32_t type_key = 0;
  if (!TypeKeyFor(controller_type, &type_key)) return {};

  // The text words of every record.
  std::vector<std::array<std::uint32_t, 2>> texts;
  for (const auto& [address, data] : image.bytes) {
    const std::string line = RecordLine(address, data);
    texts.push_back({TextWord(line, 0), TextWord(line, 5)});
  }

  // A seed whose keys store no record word as the end word, which would
  // end the records (or the sum) early.
  std::uint32_t seed = SeedOf(image);
  std::vector<std::uint32_t> stored;
  for (;; ++seed) {
    // The sum covers the seed word too, and would stop right there if it were the end word.
    if (seed == kEndWord) continue;
    stored.clear();
    std::uint32_t key = InitialRollingKey(seed, type_key);
    bool clean = true;
    for (const auto& text : texts) {
      const std::uint32_t first = text[0] ^ key;
      // Each half has its own key: record 0 uses the initial key and one step more, record 1 two
      // and three steps more, all modulo 2^32.
      const std::uint32_t second = text[1] ^ (key + kKeyStep);
      key += 2 * kKeyStep;
      // One clash spoils the whole attempt, since the next seed changes every key.
      if (first == kEndWord || second == kEndWord) {
        clean = false;
        break;
      }
      stored.push_back(first);
      stored.push_back(second);
    }
    if (clean) break;
  }

  std::string out(kHeaderBytes, '\0');
  PutWord(out, 0, kHeaderMagic);
  PutWord(out, 4, kFormatVersion);
  PutWord(out, 8, static_cast<std::uint32_t>(controller_type));
  PutWord(out, 12, static_cast<std::uint32_t>(texts.size()));
  PutWord(out, kSeedWordOffset, seed);
  for (std::uint32_t word : stored) AppendWord(out, word);

  std::uint32_t sum = 0;
  auto word_at = [&out](std::size_t offset) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      word |= static_cast<std::uint32_t>(static_cast<unsigned char>(out[offset + i])) << (8 * i);
    }
    return word;
  };
  // Adds hex digits, not word values: the magic 0x5556524F counts 47. The second loop resumes at
  // the seed, as the check word cannot cover itself.
  for (std::size_t offset = 0; offset < kCoveredHeadBytes; offset += 4) {
    sum += static_cast<std::uint32_t>(NibbleSum(word_at(offset)));
  }
  for (std::size_t offset = kSeedWordOffset; offset < out.size(); offset += 4) {
    sum += static_cast<std::uint32_t>(NibbleSum(word_at(offset)));
  }
  // The sum can be recovered only with the right type key; the other type's key yields a different
  // expected sum.
  PutWord(out, kCheckWordOffset, sum ^ InitialRollingKey(seed, type_key));
  // Appended after the summing, because the loop above runs to the end of `out` and would count
  // these words.
  AppendWord(out, kEndWord);
  AppendWord(out, kEndWord);
  return out;
}

std::string UpdateFileName(char prefix, std::uint16_t version1,
                           std::optional<std::uint16_t> version2) {
  char name[32];
  if (version2) {
    std::snprintf(name, sizeof name, "%c%04X_%04X.upd", prefix, static_cast<unsigned>(version1),
                  static_cast<unsigned>(*version2));
  } else {
    std::snprintf(name, sizeof name, "%c%04X.upd", prefix, static_cast<unsigned>(version1));
  }
  return name;
}

}  // namespace orv::firmware
