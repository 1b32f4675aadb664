// The loop-back proof: a status copy counts as newer than the last data-out
// change only once its DSR has been seen to go through every level since.
#include "link/loop_back_proof.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::link {
namespace {

// "D1": DataOut(1), "S0": Seen(0), "H1": Settled(1) after lines held still.
bool CaughtUpAfter(const std::vector<std::string>& events) {
  LoopBackProof proof;
  for (const std::string& event : events) {
    const int level = event[1] - '0';
    if (event[0] == 'D') proof.DataOut(level);
    if (event[0] == 'S') proof.Seen(level);
    if (event[0] == 'H') proof.Settled(level);
  }
  return proof.CaughtUp();
}

TEST(LoopBackProof, ACopyIsNewOnlyWhenNoLevelWasSkipped) {
  struct Case {
    const char* what;
    std::vector<std::string> events;
    bool caught_up;
  };
  const Case cases[] = {
      {"nothing seen", {"D1"}, false},
      {"the level before the first change is not known", {"D1", "S1"}, false},
      {"two levels one after the other", {"D1", "S1", "D0", "S0"}, true},
      {"a copy still at the old level", {"D1", "S1", "D0", "S0", "D1", "S0"}, false},
      {"each level seen in turn", {"D1", "S1", "D0", "S0", "D1", "S1", "D0", "S0"}, true},
      {"a repeated level is no change", {"D1", "S1", "D0", "S0", "D0", "S0"}, true},
      // The copy may still be from before the 0: it cannot be told apart.
      {"a level skipped", {"D1", "S1", "D0", "S0", "D1", "D0", "D1", "S1"}, false},
      {"lines held still after unwatched changes", {"D1", "D0", "D1", "H1"}, true},
      {"held still, but the copy shows another level", {"D1", "D0", "H1"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CaughtUpAfter(c.events), c.caught_up) << c.what;
}

// The settle time of the samples the link does not prove comes from the
// lags the proofs measured: a late report now and then does not stretch it
// for a whole update, a cable that is late often does.
TEST(StatusLag, TheLongestLagButTwoOfTheLastThirtyTwo) {
  constexpr std::uint64_t kMs = 1'000'000;
  StatusLag lag;
  EXPECT_FALSE(lag.known());
  lag.Add(3 * kMs);
  EXPECT_EQ(lag.Longest(), 3 * kMs);
  for (int i = 0; i < 40; ++i) lag.Add(kMs);
  lag.Add(20 * kMs);
  lag.Add(30 * kMs);
  EXPECT_EQ(lag.Longest(), kMs);
  lag.Add(25 * kMs);
  EXPECT_EQ(lag.Longest(), 20 * kMs);
}

}  // namespace
}  // namespace orv::link
