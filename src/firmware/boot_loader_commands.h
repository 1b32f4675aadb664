// The controller boot loader's commands: select a page, load one byte into
// it, write it. Same framing as the setup protocol: each byte is one
// Link::SendByte, the answer to a byte arrives with the next.
#pragma once

#include <cstdint>

#include "link/link.h"

namespace orv::firmware {

inline constexpr std::uint8_t kBootSelectPageCommand = 0x57;  // 'W'
inline constexpr std::uint8_t kBootWritePageCommand = 0x58;   // 'X'
inline constexpr std::uint8_t kBootLoadByteCommand = 0x59;    // 'Y'
// The boot loader writes a page only after these two bytes.
inline constexpr std::uint8_t kBootGuard1 = 0xA5;
inline constexpr std::uint8_t kBootGuard2 = 0x5A;

class BootLoaderCommands {
 public:
  explicit BootLoaderCommands(link::Link& link) : link_(link) {}

  // Sends the low eight bits of `page`; nothing is checked.
  void BootSelectPage(int page);
  // 0 when the boot loader echoes the offset and the data byte.
  int BootLoadByte(int offset, int data);
  // 0 when the boot loader confirms the write with the page number;
  // a page above 255 can never be confirmed.
  int BootWritePage(int page);

 private:
  link::Link& link_;
};

}  // namespace orv::firmware
