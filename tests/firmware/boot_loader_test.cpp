#include "sim/boot_loader.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using sim::BootLoader;

constexpr std::uint64_t kMs = 1'000'000;

// Feeds bytes 1 ms apart from `t`; returns the replies to each, latched
// just before the next byte.
std::vector<int> Feed(BootLoader& boot, std::uint64_t& t, const std::vector<int>& bytes) {
  std::vector<int> replies;
  for (int byte : bytes) {
    boot.OnByte(static_cast<std::uint8_t>(byte), t);
    t += kMs;
    replies.push_back(boot.Reply(t));
  }
  return replies;
}

TEST(BootLoader, LoadsIntoThePageBufferAndWritesOnlyWithTheGuards) {
  BootLoader boot;
  std::uint64_t t = 0;
  boot.flash()[0x85] = 0x77;  // page 2 already holds a byte
  Feed(boot, t, {'W', 2});
  EXPECT_EQ(Feed(boot, t, {'Y', 5, 0xAB, 0}), (std::vector<int>{'Y', 5, 0xAB, 0}));
  EXPECT_EQ(boot.flash()[0x85], 0x77);  // not written before 'X'

  // Wrong guards: nothing written, never confirmed.
  EXPECT_EQ(Feed(boot, t, {'X', 0x00, sim::kBootGuard2, sim::kBootGuard2})[2], 0xFD);
  EXPECT_EQ(boot.flash()[0x85], 0x77);

  // Right guards: confirmed with the page number once the write is done.
  boot.OnByte('X', t);
  boot.OnByte(sim::kBootGuard1, t += kMs);
  boot.OnByte(sim::kBootGuard2, t += kMs);
  EXPECT_NE(boot.Reply(t + 1 * kMs), 2);  // busy
  EXPECT_EQ(boot.Reply(t + 20 * kMs), 2);
  boot.OnByte(sim::kBootGuard2, t += 20 * kMs);
  EXPECT_EQ(boot.flash()[0x85], 0xAB);
  EXPECT_EQ(boot.flash()[0x84], 0xFF);  // the rest of the page as it was
}

TEST(BootLoader, SpoilsTheChosenAnswerAtTheChosenPage) {
  BootLoader boot;
  boot.faults() = {3, sim::BootAnswer::kLoadData};
  std::uint64_t t = 0;
  Feed(boot, t, {'W', 2});
  EXPECT_EQ(Feed(boot, t, {'Y', 1, 0x10, 0})[2], 0x10);
  Feed(boot, t, {'W', 3});
  EXPECT_NE(Feed(boot, t, {'Y', 1, 0x10, 0})[2], 0x10);
}

}  // namespace
}  // namespace orv
