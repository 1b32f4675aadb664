#include "firmware/boot_loader_commands.h"

namespace orv::firmware {
namespace {

constexpr std::uint32_t kSelectGapMs = 5;
constexpr std::uint32_t kLoadGapMs = 3;
constexpr std::uint32_t kWriteGapMs = 5;
// The flash write runs while the PC waits for its confirmation.
constexpr std::uint32_t kPageWriteMs = 20;

}  // namespace

int BootLoaderCommands::Send(int byte) {
  link_.state().tx_value = byte;
  link_.ExchangeByte();
  return link_.state().rx_value;
}

void BootLoaderCommands::BootSelectPage(int page) {
  link_.WaitMs(kSelectGapMs);
  Send(kBootSelectPageCommand);
  link_.WaitMs(kSelectGapMs);
  Send(page & 0xFF);
  link_.WaitMs(kSelectGapMs);
}

int BootLoaderCommands::BootLoadByte(int offset, int data) {
  link_.WaitMs(kLoadGapMs);
  Send(kBootLoadByteCommand);
  link_.WaitMs(kLoadGapMs);
  Send(offset);
  link_.WaitMs(kLoadGapMs);
  if (Send(data) != offset) return 1;
  link_.WaitMs(kLoadGapMs);
  if (Send(0x00) != data) return 1;
  link_.WaitMs(kLoadGapMs);
  return 0;
}

int BootLoaderCommands::BootWritePage(int page) {
  link_.WaitMs(kWriteGapMs);
  link_.WaitMs(kWriteGapMs);
  Send(kBootWritePageCommand);
  link_.WaitMs(kWriteGapMs);
  Send(kBootGuard1);
  link_.WaitMs(kWriteGapMs);
  Send(kBootGuard2);
  link_.WaitMs(kPageWriteMs);
  return Send(kBootGuard2) != page ? 1 : 0;
}

}  // namespace orv::firmware
