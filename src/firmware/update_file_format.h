// The constants of the update file format, in one place. They are no
// secrets: the scrambling only keeps a damaged or foreign file from being
// taken for firmware; the integrity sum catches the damage.
//
// Scrambled file, 32-bit little-endian words:
//   0    76  header words, covered by the sum; byte 4 is never ':'
//   76    4  free word, not covered
//   80    4  check word: the expected sum XOR the initial rolling key
//   84    4  free word, not covered
//   88    4  seed word: initial rolling key = (seed + kSeedAddend) XOR type key
//   92   68  rest of the header, covered
//   160  8n  records: address half, data half, each XOR the rolling key
// The sum adds every nibble of the covered words from offset 88 on up to
// the first word 0xFFFFFFFF; a record whose data half is stored as
// 0xFFFFFFFF ends the records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/parameter_map.h"

namespace orv::firmware {

inline constexpr std::uint32_t kTypeKey20 = 0x6B3D9A17;  // ControllerType 0x20
inline constexpr std::uint32_t kTypeKey21 = 0x2C5E81F3;  // ControllerType 0x21
inline constexpr std::uint32_t kSeedAddend = 0x13579BDF;
inline constexpr std::uint32_t kKeyStep = 0x9E3779B9;

using protocol::kControllerType20;
using protocol::kControllerType21;

inline constexpr std::size_t kHeaderBytes = 160;
inline constexpr std::size_t kRecordBytes = 8;
inline constexpr std::size_t kHeaderRecords = kHeaderBytes / kRecordBytes;
inline constexpr std::size_t kCoveredHeadBytes = 76;
inline constexpr std::size_t kFreeWord1Offset = 76;
inline constexpr std::size_t kCheckWordOffset = 80;
inline constexpr std::size_t kFreeWord2Offset = 84;
inline constexpr std::size_t kSeedWordOffset = 88;
inline constexpr std::uint32_t kEndWord = 0xFFFFFFFF;

// A plain file has a colon here; a scrambled header never has.
inline constexpr std::size_t kKindByteOffset = 4;
inline constexpr char kRecordColon = ':';

// The record line: "AAAA:XXDD", address and data byte in upper-case hex.
inline constexpr std::size_t kRecordLineChars = 80;  // with its terminator
inline constexpr std::size_t kRecordLineMeaningful = 9;

inline constexpr std::size_t kFlashPageBytes = 64;
// The boot loader selects pages by one byte: no real update file holds more
// records than bytes below it (256 pages of 64 bytes), plus the end record.
inline constexpr std::size_t kLoadableFlashBytes = 256 * kFlashPageBytes;
inline constexpr std::size_t kMaxUpdateFileBytes =
    kHeaderBytes + (kLoadableFlashBytes + 1) * kRecordBytes;

// The type key of a controller type; other types keep the key last chosen.
inline constexpr bool TypeKeyFor(int controller_type, std::uint32_t* key) {
  if (controller_type == kControllerType20) {
    *key = kTypeKey20;
    return true;
  }
  if (controller_type == kControllerType21) {
    *key = kTypeKey21;
    return true;
  }
  return false;
}

inline constexpr std::uint32_t InitialRollingKey(std::uint32_t seed, std::uint32_t type_key) {
  return (seed + kSeedAddend) ^ type_key;
}

inline constexpr int NibbleSum(std::uint32_t word) {
  int sum = 0;
  for (int i = 0; i < 8; ++i) sum += static_cast<int>((word >> (4 * i)) & 0xF);
  return sum;
}

}  // namespace orv::firmware
