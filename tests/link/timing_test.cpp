// WaitMs, BitDelay and CalibrateDelay on the virtual clock, with the port
// accesses and tick reads they cost.
#include <gtest/gtest.h>

#include <cstdint>

#include "support/rig.h"

namespace orv {
namespace {

using testing::Rig;

constexpr std::uint64_t kNsPerMs = 1'000'000;

// A rig with the serial port open (each poll then reaches the adapter).
struct OpenPortRig {
  OpenPortRig() {
    rig.OpenMainWindow();
    rig.link_state().port_kind = link::PortKind::kSerial;
    rig.link_state().port_name = "COM1";
    EXPECT_EQ(rig.link().OpenPort(), 0);
  }
  // Moves the virtual time on so that the next tick read lands `phase_ns`
  // into a millisecond.
  void AlignNextTickRead(std::uint64_t phase_ns, std::uint64_t tick_read_ns) {
    const std::uint64_t next_read = rig.clock().NowNs() + tick_read_ns;
    rig.clock().Advance((phase_ns + kNsPerMs - next_read % kNsPerMs) % kNsPerMs);
  }
  Rig rig;
};

TEST(WaitMs, ZeroTakesOneTickReadAndReturns) {
  OpenPortRig f;
  const std::uint64_t reads = f.rig.clock().tick_reads();
  const std::uint64_t start = f.rig.clock().NowNs();
  f.rig.link().WaitMs(0);
  EXPECT_EQ(f.rig.clock().tick_reads() - reads, 1u);
  EXPECT_EQ(f.rig.clock().NowNs() - start, sim::VirtualClock::Costs{}.tick_read_ns);
}

struct WaitCase {
  std::uint32_t tick_offset;
  std::uint32_t ms;
};

class WaitMsLasts : public ::testing::TestWithParam<WaitCase> {};

// The first tick read lands on a millisecond edge, so the wait ends with the
// first read that sees `ms` more milliseconds: exactly ms plus that read.
TEST_P(WaitMsLasts, TheFullTimeAlsoAcrossTheWrapAround) {
  const WaitCase c = GetParam();
  OpenPortRig f;
  const std::uint64_t tick_read = sim::VirtualClock::Costs{}.tick_read_ns;
  f.rig.clock().SetTickOffset(c.tick_offset);
  f.AlignNextTickRead(0, tick_read);
  const std::uint64_t start = f.rig.clock().NowNs();
  f.rig.link().WaitMs(c.ms);
  EXPECT_EQ(f.rig.clock().NowNs() - start, c.ms * kNsPerMs + tick_read);
}

INSTANTIATE_TEST_SUITE_P(Waits, WaitMsLasts,
                         ::testing::Values(WaitCase{0, 1}, WaitCase{0, 150},
                                           WaitCase{0xFFFFFFFFu, 5}, WaitCase{0xFFFFFFFFu - 2, 10},
                                           WaitCase{0xFFFFFFFFu - 99, 500}));

// The wait sleeps to its deadline instead of reading the tick counter in a
// loop, yet wakes for every repaint the 40 ms rhythm asks for.
TEST(WaitMs, SleepsBetweenRepaintsInsteadOfSpinning) {
  OpenPortRig f;
  f.rig.link().WaitMs(1);  // the first wait of a run repaints at once
  const std::uint64_t reads = f.rig.clock().tick_reads();
  const int pumps = f.rig.desktop().paint_pumps();
  f.rig.link().WaitMs(1000);
  EXPECT_EQ(f.rig.desktop().paint_pumps() - pumps, 25);
  EXPECT_LE(f.rig.clock().tick_reads() - reads, 3u + 25u);  // t0, a first look, each wake
}

TEST(WaitMs, AcrossTheWrapAroundTheTickCounterReallyWraps) {
  OpenPortRig f;
  f.rig.clock().SetTickOffset(0xFFFFFFFFu - 2);
  const std::uint32_t before = f.rig.clock().NowMs();
  f.rig.link().WaitMs(10);
  const std::uint32_t after = f.rig.clock().NowMs();
  EXPECT_GT(before, 0xFFFFFF00u);
  EXPECT_LT(after, 100u);
}

struct DelayCase {
  int units;
  std::int32_t count;
  std::uint64_t polls;
};

class BitDelayPolls : public ::testing::TestWithParam<DelayCase> {};

TEST_P(BitDelayPolls, FiveTimesUnitsTimesCount) {
  const DelayCase c = GetParam();
  OpenPortRig f;
  f.rig.link_state().bit_delay_count = c.count;
  const std::uint64_t reads = f.rig.adapter().status_reads();
  f.rig.link().BitDelay(c.units);
  EXPECT_EQ(f.rig.adapter().status_reads() - reads, c.polls);
}

// Units 0 counts as 1; a count of 0 as 1.
INSTANTIATE_TEST_SUITE_P(Delays, BitDelayPolls,
                         ::testing::Values(DelayCase{0, 1, 5}, DelayCase{1, 1, 5},
                                           DelayCase{2, 1, 10}, DelayCase{3, 1, 15},
                                           DelayCase{0, 3, 15}, DelayCase{1, 3, 15},
                                           DelayCase{2, 4, 40}, DelayCase{1, 0, 5},
                                           DelayCase{0, 0, 5}));

TEST(BitDelay, ZeroUnitsTakeAsLongAsOne) {
  OpenPortRig f;
  f.rig.link_state().bit_delay_count = 2;
  std::uint64_t start = f.rig.clock().NowNs();
  f.rig.link().BitDelay(0);
  const std::uint64_t zero_units = f.rig.clock().NowNs() - start;
  start = f.rig.clock().NowNs();
  f.rig.link().BitDelay(1);
  EXPECT_EQ(f.rig.clock().NowNs() - start, zero_units);
  EXPECT_GT(zero_units, 0u);
}

TEST(BitDelay, ACountOfZeroIsRaisedToOneAndKept) {
  OpenPortRig f;
  ASSERT_EQ(f.rig.link_state().bit_delay_count, 0);
  f.rig.link().BitDelay(1);
  EXPECT_EQ(f.rig.link_state().bit_delay_count, 1);
  f.rig.link().BitDelay(4);
  EXPECT_EQ(f.rig.link_state().bit_delay_count, 1);
}

struct CalibrationCase {
  std::uint64_t polls;  // wanted in the 50 ms window
  std::uint64_t port_access_ns;
  std::uint64_t tick_read_ns;
  std::int32_t count;
};

class CalibrateDelayCount : public ::testing::TestWithParam<CalibrationCase> {};

// Each round of the calibration reads the tick (cost a) and polls once
// (cost p). With t0 read at phase f into a millisecond, round k reads the
// tick at f + k(a+p) - p after that millisecond's start, and the loop stops
// at the first k where this reaches 50 ms. Putting f at 50 ms + p - N(a+p)
// makes exactly N rounds.
TEST_P(CalibrateDelayCount, PollsDivThirtySevenThousandPlusOne) {
  const CalibrationCase c = GetParam();
  const std::uint64_t round = c.port_access_ns + c.tick_read_ns;
  const std::int64_t phase = static_cast<std::int64_t>(50 * kNsPerMs + c.port_access_ns) -
                             static_cast<std::int64_t>(c.polls * round);
  ASSERT_GE(phase, 0);
  ASSERT_LT(phase, static_cast<std::int64_t>(kNsPerMs));

  OpenPortRig f;
  f.rig.clock().SetCosts({c.port_access_ns, c.tick_read_ns});
  f.AlignNextTickRead(static_cast<std::uint64_t>(phase), c.tick_read_ns);
  const std::uint64_t reads = f.rig.adapter().status_reads();
  f.rig.link().CalibrateDelay();
  EXPECT_EQ(f.rig.adapter().status_reads() - reads, c.polls);
  EXPECT_EQ(f.rig.link_state().bit_delay_count, c.count);
}

INSTANTIATE_TEST_SUITE_P(Windows, CalibrateDelayCount,
                         ::testing::Values(CalibrationCase{1000, 40000, 10000, 1},
                                           CalibrationCase{36999, 1000, 351, 1},
                                           CalibrationCase{37000, 1000, 351, 2},
                                           CalibrationCase{73999, 500, 175, 2},
                                           CalibrationCase{74000, 500, 175, 3}));

}  // namespace
}  // namespace orv
