// ConnectIsp end to end against the emulated chip, on both adapter kinds.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "firmware/isp_fixture.h"
#include "firmware/isp_programmer.h"

namespace orv {
namespace {

using testing::Adapter;
using testing::CountFrames;
using testing::CountStarts;
using testing::EnableAndSignature;
using testing::Frame;
using testing::IspRig;
using testing::Start;

std::vector<sim::AvrEvent> Joined(std::vector<sim::AvrEvent> head,
                                  const std::vector<sim::AvrEvent>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

class IspConnect : public ::testing::TestWithParam<Adapter> {};

INSTANTIATE_TEST_SUITE_P(Adapters, IspConnect,
                         ::testing::Values(Adapter::kSerial, Adapter::kParallelDriver,
                                           Adapter::kParallelDirect),
                         [](const auto& param_info) {
                           return testing::AdapterName(param_info.param);
                         });

TEST_P(IspConnect, InStepChipConnectsAfterOnePulseAndOneEnable) {
  IspRig rig({}, GetParam());
  EXPECT_EQ(rig.Connect(), 0);
  EXPECT_EQ(rig.chip().log(), Joined({Start()}, EnableAndSignature()));
  EXPECT_EQ(rig.chip().enable_instructions(), 1);
  EXPECT_TRUE(rig.chip().programming_enabled());
  EXPECT_EQ(rig.state().chip_info_text,
            "Vendor Code: 1E\nPart Family: 93\nPart Number: 07\nEcho 53 received");
  EXPECT_EQ(rig.state().part_family, 0x93);
  EXPECT_EQ(rig.state().enable_answer >> 8, 0x53);
  EXPECT_TRUE(rig.state().chip_seen);
  EXPECT_EQ(rig.main().Text(res::kStatusField), "connecting...." + std::string(80, ' '));
  EXPECT_TRUE(rig.rig().desktop().MessageBoxes().empty());
  // Held in reset: the firmware does not run.
  EXPECT_FALSE(rig.rig().controller().in_setup_mode());
}

TEST_P(IspConnect, ChipOutOfStepUntilTheNextResetPulseNeedsNoClockPulses) {
  sim::AvrModel avr;
  avr.out_of_step_bits = 7;
  avr.out_of_step_starts = 1;
  IspRig rig(avr, GetParam());
  EXPECT_EQ(rig.Connect(), 0);
  EXPECT_EQ(CountStarts(rig.chip().log()), 2);
  EXPECT_EQ(rig.chip().log().front(), Start(7));
  // Any clock pulse after the second start would have shifted these frames.
  EXPECT_EQ(rig.SinceLastStart(), Joined({Start()}, EnableAndSignature()));
  EXPECT_EQ(rig.chip().enable_instructions(), 2);
  EXPECT_EQ(rig.chip().clock_edges(), (1 + 4) * 32u);
}

// The chip stays out of step after every reset pulse: only the clock pulses
// of the retry burst bring it in step, one bit each.
TEST_P(IspConnect, RetryBurstClocksAChipIntoStep) {
  for (int behind : {1, 5, 31}) {
    SCOPED_TRACE(behind);
    sim::AvrModel avr;
    avr.out_of_step_bits = behind;
    IspRig rig(avr, GetParam());
    EXPECT_EQ(rig.Connect(), 0);
    EXPECT_EQ(CountStarts(rig.chip().log()), 2);
    // First try, second try, and the burst's attempts up to the one in step.
    EXPECT_EQ(rig.chip().enable_instructions(), 1 + 1 + behind + 1);
    const std::vector<sim::AvrEvent> since = rig.SinceLastStart();
    ASSERT_GE(since.size(), 4u);
    EXPECT_EQ(std::vector<sim::AvrEvent>(since.end() - 4, since.end()), EnableAndSignature());
    EXPECT_EQ(rig.state().part_family, 0x93);
  }
}

TEST_P(IspConnect, WithoutAChipGivesUpAfter73Enables) {
  sim::AvrModel avr;
  avr.present = false;
  IspRig rig(avr, GetParam());
  EXPECT_EQ(rig.Connect(), 1);
  EXPECT_EQ(rig.chip().enable_instructions(), 73);
  // Step 4, step 6 and the third try after its long restart.
  EXPECT_EQ(CountStarts(rig.chip().log()), 3);
  EXPECT_EQ(CountFrames(rig.chip().log(), 0x30000000), 0);
  EXPECT_FALSE(rig.state().chip_seen);
  EXPECT_TRUE(rig.rig().desktop().MessageBoxes().empty());
}

TEST_P(IspConnect, ChipSeenBeforeSkipsTheSecondTrysBurst) {
  IspRig rig({}, GetParam());
  ASSERT_EQ(rig.Connect(), 0);
  rig.chip().model().present = false;
  rig.chip().ClearLog();
  EXPECT_EQ(rig.Connect(), 1);
  EXPECT_EQ(rig.chip().enable_instructions(), 38);
  EXPECT_FALSE(rig.state().chip_seen);
  // The failure forgot the chip: the next attempt runs both bursts.
  rig.chip().ClearLog();
  EXPECT_EQ(rig.Connect(), 1);
  EXPECT_EQ(rig.chip().enable_instructions(), 73);
}

TEST_P(IspConnect, SecondCallGoesOnWithTheThirdTryWithoutTheSecondBurst) {
  IspRig rig({}, GetParam());
  ASSERT_EQ(rig.Connect(), 0);

  // Out of step for the first and second try: the third try's pulse brings
  // the chip in step again.
  rig.chip().model().out_of_step_bits = 5;
  rig.chip().model().out_of_step_starts = 2;
  rig.chip().ClearLog();
  EXPECT_EQ(rig.Connect(), 0);
  EXPECT_EQ(rig.chip().enable_instructions(), 3);
  EXPECT_EQ(CountStarts(rig.chip().log()), 3);
  EXPECT_EQ(rig.SinceLastStart(), Joined({Start()}, EnableAndSignature()));

  // Out of step for the third try too: its burst runs.
  rig.chip().model().out_of_step_starts = 3;
  rig.chip().ClearLog();
  EXPECT_EQ(rig.Connect(), 0);
  EXPECT_EQ(rig.chip().enable_instructions(), 1 + 1 + 1 + 5 + 1);
  EXPECT_EQ(CountStarts(rig.chip().log()), 3);
}

TEST_P(IspConnect, LockedChipFailsAfterOneMoreResetPulseAndSignatureRead) {
  sim::AvrModel avr;
  avr.locked = true;
  IspRig rig(avr, GetParam());
  EXPECT_EQ(rig.Connect(), 1);
  const std::vector<sim::AvrEvent> tries =
      Joined({Start()}, EnableAndSignature());  // first, second and the check
  EXPECT_EQ(rig.chip().log(), Joined(Joined(tries, tries), tries));
  EXPECT_EQ(rig.state().part_family, 0x01);
  EXPECT_EQ(rig.state().chip_info_text,
            "Vendor Code: 00\nPart Family: 01\nPart Number: 02\nEcho 53 received");
  EXPECT_TRUE(rig.state().chip_seen);
  EXPECT_TRUE(rig.rig().desktop().MessageBoxes().empty());
}

TEST_P(IspConnect, ErasedSignatureWarnsAndConnects) {
  sim::AvrModel avr;
  avr.signature = {0xFF, 0xFF, 0xFF};
  IspRig rig(avr, GetParam());
  EXPECT_EQ(rig.Connect(), 0);
  const auto boxes = rig.rig().desktop().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Device Code erased!\n\n");
  EXPECT_EQ(boxes[0].caption, "Warning:");
  EXPECT_EQ(boxes[0].owner, 0);
  EXPECT_EQ(rig.state().chip_info_text,
            "Vendor Code: FF\nPart Family: FF\nPart Number: FF\nEcho 53 received");
  EXPECT_TRUE(rig.state().chip_seen);
  EXPECT_EQ(CountStarts(rig.chip().log()), 2);
}

// Only the family byte decides; the vendor code is never looked at.
TEST(IspFamily, DecidesTheConnectionAlone) {
  struct Case {
    std::array<std::uint8_t, 3> signature;
    int result;
    int starts;
    bool chip_seen;
  };
  const Case cases[] = {
      {sim::kSignature16KiB, 0, 1, true}, {{0x1E, 0x90, 0x07}, 0, 1, true},
      {{0x00, 0x94, 0x07}, 0, 1, true},   {{0xFF, 0x93, 0xFF}, 0, 1, true},
      {{0x1E, 0x8F, 0x07}, 1, 2, false},  {{0x1E, 0x95, 0x07}, 1, 2, false},
      {{0x1E, 0x00, 0x07}, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Hex(c.signature[0]) + " " + testing::Hex(c.signature[1]));
    sim::AvrModel avr;
    avr.signature = c.signature;
    IspRig rig(avr);
    EXPECT_EQ(rig.Connect(), c.result);
    EXPECT_EQ(CountStarts(rig.chip().log()), c.starts);
    EXPECT_EQ(rig.chip().enable_instructions(), c.starts);
    EXPECT_EQ(rig.state().chip_seen, c.chip_seen);
    EXPECT_TRUE(rig.rig().desktop().MessageBoxes().empty());
  }
}

TEST(IspConnectSerial, NoAdapterFailsBeforeAnyResetPulse) {
  IspRig rig;
  rig.rig().controller().faults().no_adapter = true;
  EXPECT_EQ(rig.Connect(), 1);
  EXPECT_EQ(rig.rig().app().state().shell.error_text, "No Adaptor found at COM1\n");
  EXPECT_EQ(CountStarts(rig.chip().log()), 0);
  EXPECT_EQ(rig.chip().enable_instructions(), 0);
  EXPECT_TRUE(rig.rig().desktop().MessageBoxes().empty());
}

// The reset pulse: clock and data low, reset active; 100 ms; released for
// 1 ms; active; 100 ms before the first instruction.
TEST(IspConnectSerial, ResetPulseAndLongRestartTiming) {
  IspRig rig;
  rig.rig().app().shell().SetCurrentWindow(&rig.main());
  ASSERT_EQ(rig.rig().app().link().DetectAdapter(), 0);
  rig.chip().ClearLog();
  sim::VirtualClock& clock = rig.rig().clock();

  const std::uint64_t before_pulse = clock.NowNs();
  ASSERT_EQ(rig.isp().IspResetPulse(), 0);
  const std::uint64_t after_pulse = clock.NowNs();
  auto edges = rig.chip().reset_edges();
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_FALSE(edges[0].active);
  EXPECT_TRUE(edges[1].active);
  EXPECT_EQ(edges[1].clock, 0);
  EXPECT_EQ(edges[1].data_in, 0);
  EXPECT_NEAR(static_cast<double>(edges[0].t_ns - before_pulse), 100e6 + 50e6, 50e6 + 1e6)
      << "100 ms after the calibration's 50 ms";
  EXPECT_NEAR(static_cast<double>(edges[1].t_ns - edges[0].t_ns), 1e6, 0.1e6);
  EXPECT_NEAR(static_cast<double>(after_pulse - edges[1].t_ns), 100e6, 0.1e6);
  EXPECT_EQ(rig.chip().starts(), 1);

  rig.chip().ClearLog();
  ASSERT_EQ(rig.isp().IspLongRestart(), 0);
  edges = rig.chip().reset_edges();
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_NEAR(static_cast<double>(edges[1].t_ns - edges[0].t_ns), 200e6, 0.1e6);
  // A release that long lets the firmware run: no programming mode.
  EXPECT_EQ(rig.chip().starts(), 0);
}

}  // namespace
}  // namespace orv
