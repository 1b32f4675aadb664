/*
 * Drives the boot loader one byte at a time with a fixed pause around the bytes. A page is
 * selected first, then filled byte by byte, then written. Since each answer comes one byte late, a
 * check compares the reply to one byte with what was sent before it.
 */
#include "firmware/boot_loader_commands.h"

namespace orv::firmware {
namespace {

constexpr std::uint32_t kSelectGapMs = 5;
constexpr std::uint32_t kLoadGapMs = 3;
constexpr std::uint32_t kWriteGapMs = 5;
// The flash write runs while the PC waits for its confirmation.
constexpr std::uint32_t kPageWriteMs = 20;

}  // namespace

void BootLoaderCommands::BootSelectPage(int page) {
  const link::CommandBytes bytes(link_);
  link_.WaitMs(kSelectGapMs);
  link_.SendByte(kBootSelectPageCommand);
  link_.WaitMs(kSelectGapMs);
  link_.SendByte(page & 0xFF);
  link_.WaitMs(kSelectGapMs);
}

int BootLoaderCommands::BootLoadByte(int offset, int data) {
  const link::CommandBytes bytes(link_);
  link_.WaitMs(kLoadGapMs);
  link_.SendByte(kBootLoadByteCommand);
  link_.WaitMs(kLoadGapMs);
  link_.SendByte(offset);
  link_.WaitMs(kLoadGapMs);
  // For offset 0x10 and data 0xAB, sending 0xAB must return 0x10, and the 0x00 that follows only
  // fetches the echo 0xAB. A mismatch here returns before that last byte is sent, leaving the
  // command incomplete.
  if (link_.SendByte(data) != offset) return 1;
  link_.WaitMs(kLoadGapMs);
  if (link_.SendByte(0x00) != data) return 1;
  link_.WaitMs(kLoadGapMs);
  return 0;
}

int BootLoaderCommands::BootWritePage(int page) {
  const link::CommandBytes bytes(link_);
  link_.WaitMs(kWriteGapMs);
  link_.WaitMs(kWriteGapMs);
  link_.SendByte(kBootWritePageCommand);
  link_.WaitMs(kWriteGapMs);
  link_.SendByte(kBootGuard1);
  link_.WaitMs(kWriteGapMs);
  link_.SendByte(kBootGuard2);
  link_.WaitMs(kPageWriteMs);
  // The second guard byte is repeated only to fetch the page number, after the wait for the flash
  // write.
  return link_.SendByte(kBootGuard2) != page ? 1 : 0;
}

}  // namespace orv::firmware
