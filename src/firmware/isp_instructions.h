// The AVR serial programming instructions the program sends, each as the two
// 16-bit words of one IspCommand (bytes 1 and 2, bytes 3 and 4).
#pragma once

#include <cstdint>

namespace orv::firmware {

struct IspInstruction {
  std::uint16_t first;
  std::uint16_t second;
};

inline constexpr IspInstruction kProgrammingEnable{0xAC53, 0x0000};
// The byte that comes back with byte 3 of Programming Enable when in step.
inline constexpr int kEnableEcho = 0x53;

// Read Signature Byte n: 30 00 0n 00.
inline constexpr std::uint16_t kReadSignatureFirst = 0x3000;
inline constexpr int kSignatureBytes = 3;
inline constexpr IspInstruction ReadSignatureByte(int n) {
  return {kReadSignatureFirst, static_cast<std::uint16_t>(n * 0x100)};
}

inline constexpr IspInstruction kReadCalibrationByte{0x3800, 0x0300};  // address 3
inline constexpr IspInstruction kReadFuseHighBits{0x5808, 0x0000};
inline constexpr IspInstruction kReadFuseLowBits{0x5000, 0x0000};
inline constexpr IspInstruction kReadLockBits{0x5800, 0x0000};

}  // namespace orv::firmware
