// The emulated controller's boot loader: it takes new firmware page by page
// into the flash.
//
// It listens after a restart into setup mode (data high, clock low when the
// reset is released), beside the setup-mode firmware: the handshake and the
// cell commands stay the firmware's, the bytes 'W', 'Y' and 'X' start a
// boot-loader command. The framing is the setup protocol's: the reply to a
// byte goes out during the next exchange.
//
//   'W' page                 select a page; its flash content fills the
//                            page buffer (so a page can be visited twice)
//   'Y' offset data 0x00     load one byte into the page buffer; the offset
//                            and the data byte are echoed
//   'X' guard1 guard2 any    write the page buffer into the selected page;
//                            after guard2 the reply is the page number once
//                            the flash write is done (its complement while
//                            busy or when a guard byte was wrong)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv::sim {

// The emulator's own copy of the boot loader's bytes, on purpose (as
// firmware/boot_loader_commands.h has the program's): against the program's
// constants a wrong one would pass every test.
inline constexpr std::uint8_t kBootSelectPageCommand = 0x57;  // 'W'
inline constexpr std::uint8_t kBootWritePageCommand = 0x58;   // 'X'
inline constexpr std::uint8_t kBootLoadByteCommand = 0x59;    // 'Y'
// The two bytes the boot loader wants before it writes a page.
inline constexpr std::uint8_t kBootGuard1 = 0xA5;
inline constexpr std::uint8_t kBootGuard2 = 0x5A;

inline constexpr int kFlashPageBytes = 64;
inline constexpr int kFlashPages = 256;  // one byte selects the page: 16 KiB
inline constexpr int kFlashBytes = kFlashPageBytes * kFlashPages;

using Flash = std::array<std::uint8_t, kFlashBytes>;

// What the boot loader did, in order.
struct BootCommand {
  enum class Kind { kSelectPage, kLoadByte, kWritePage };
  Kind kind = Kind::kSelectPage;
  int page = 0;
  int offset = 0;
  int value = 0;
  bool operator==(const BootCommand&) const = default;
};

// Which answer the fault spoils.
enum class BootAnswer { kLoadOffset, kLoadData, kPageWritten };

struct BootLoaderFaults {
  // The answer `answer` is wrong while page `page` is selected.
  std::optional<int> wrong_answer_page;
  BootAnswer wrong_answer = BootAnswer::kPageWritten;
};

class BootLoader {
 public:
  explicit BootLoader(std::uint64_t page_write_ns = 4'500'000);

  // True when the boot loader takes `byte`: it is in a command, or the byte
  // starts one.
  bool Takes(std::uint8_t byte) const;
  // Decodes a byte it takes.
  void OnByte(std::uint8_t byte, std::uint64_t t_ns);
  // The reply to the last byte, as it stands at time t.
  std::uint8_t Reply(std::uint64_t t_ns);
  // Back to waiting for a command (restart, time-out between bytes).
  void Reset();

  const Flash& flash() const { return flash_; }
  Flash& flash() { return flash_; }
  const std::vector<BootCommand>& log() const { return log_; }
  void ClearLog() { log_.clear(); }
  BootLoaderFaults& faults() { return faults_; }
  int selected_page() const { return page_; }

 private:
  enum class Decode { kIdle, kPage, kOffset, kData, kGuard1, kGuard2, kCollect };

  bool Spoiled(BootAnswer answer) const {
    return faults_.wrong_answer_page && *faults_.wrong_answer_page == page_ &&
           faults_.wrong_answer == answer;
  }
  void FinishWrite(std::uint64_t t_ns);

  std::uint64_t page_write_ns_;
  Flash flash_{};
  std::array<std::uint8_t, kFlashPageBytes> buffer_{};
  std::vector<BootCommand> log_;
  BootLoaderFaults faults_;

  Decode decode_ = Decode::kIdle;
  int page_ = 0;
  int offset_ = 0;
  bool guard_ok_ = false;
  std::uint8_t reply_ = 0;
  bool reply_is_write_ = false;
  std::optional<std::uint64_t> write_done_ns_;
};

}  // namespace orv::sim
