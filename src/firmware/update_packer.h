// For whoever builds controller firmware: turns an image into the update
// files this program reads, plain or scrambled, and names them so that the
// compatible versions read from the name are right.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orv::firmware {

// The bytes of a firmware image by address.
struct FirmwareImage {
  std::map<std::uint16_t, std::uint8_t> bytes;
};

// Intel HEX: data (00), end (01), extended segment and linear address (02,
// 04) as long as every byte lands below 64 KiB; start addresses (03, 05)
// are ignored. Checksums are verified. nullopt with `*error` (when given)
// saying what and on which line.
std::optional<FirmwareImage> ParseIntelHex(std::string_view text, std::string* error);

// A binary image placed from `base` on; bytes past 64 KiB are dropped.
FirmwareImage ImageFromBinary(std::string_view bytes, std::uint16_t base = 0);

// Plain update file: "AAAA:00DD" lines ending in CR LF, by address, so the
// records of a page stay together.
std::string PackPlain(const FirmwareImage& image);

// Scrambled update file for ControllerType 0x20 or 0x21 (any other type
// gives an empty string): header with its integrity sum, records scrambled
// with the rolling key, an end record.
std::string PackScrambled(const FirmwareImage& image, int controller_type);

// "V2005_2105.upd" for ('V', 0x2005, 0x2105); "V2005.upd" without a second
// version.
std::string UpdateFileName(char prefix, std::uint16_t version1,
                           std::optional<std::uint16_t> version2);

}  // namespace orv::firmware
