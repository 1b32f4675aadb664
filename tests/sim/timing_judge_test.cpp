// The emulator's judge of the link's timing: each hold of a bit cycle one
// step short of what the controller is given is a breach, exactly that
// hold is not; the waits around the parallel port's data lines, between
// the bytes of a command and after a restart likewise. And the controller
// shows its next bit only from the rising clock on.
#include "sim/timing_judge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/controller.h"
#include "sim/controller_file.h"

namespace orv::sim {
namespace {

constexpr std::uint64_t kUnit = kJudgedUnitNs;
constexpr std::uint64_t kMs = 1'000'000;

// A line change `after_ns` after the one before.
struct Change {
  int data;
  int clock;
  std::uint64_t after_ns;
};

struct LineCase {
  const char* name;
  BitTiming timing;
  std::vector<Change> changes;
  const char* breach;  // the start of the breach's text; nullptr: none
};

// Two bit cycles as the serial adapter's link gives them, with one gap
// changed.
std::vector<Change> SerialCycles(std::uint64_t setup = 2 * kUnit, std::uint64_t high = 4 * kUnit,
                                 std::uint64_t low = 2 * kUnit,
                                 std::uint64_t data_hold = 2 * kUnit) {
  return {{0, 0, 0},   {1, 0, 4 * kUnit},       {1, 1, setup},     {1, 0, high},
          {0, 0, low}, {0, 1, 4 * kUnit - low}, {1, 1, data_hold}, {1, 0, 4 * kUnit}};
}

TEST(LineTimingJudge, EachHoldOfTheBitCycleIsJudged) {
  const std::uint64_t short_by = 1;
  const LineCase cases[] = {
      {"serial, every hold as given", kSerialBitTiming, SerialCycles(), nullptr},
      {"serial setup short", kSerialBitTiming, SerialCycles(2 * kUnit - short_by),
       "data out was stable before the rising clock for"},
      {"serial clock high short", kSerialBitTiming, SerialCycles(2 * kUnit, 4 * kUnit - short_by),
       "the clock was high for"},
      {"serial clock low short",
       kSerialBitTiming,
       {{0, 0, 0}, {0, 1, 4 * kUnit}, {0, 0, 4 * kUnit}, {0, 1, 4 * kUnit - short_by}},
       "the clock was low for"},
      {"serial data out changed too soon after the rising clock", kSerialBitTiming,
       SerialCycles(2 * kUnit, 4 * kUnit, 2 * kUnit, 2 * kUnit - short_by),
       "data out changed after the rising clock by"},
      {"serial data out with the rising clock",
       kSerialBitTiming,
       {{0, 0, 0}, {1, 1, 4 * kUnit}},
       "data out changed with the rising clock"},
      {"data out with the falling clock is no breach",
       kSerialBitTiming,
       {{0, 0, 0}, {0, 1, 4 * kUnit}, {1, 0, 4 * kUnit}, {1, 1, 4 * kUnit}},
       nullptr},
      {"parallel, every hold as given",
       kParallelBitTiming,
       {{0, 0, 0}, {1, 0, kUnit}, {1, 1, kUnit}, {1, 0, kUnit}, {0, 0, kUnit}, {0, 1, kUnit}},
       nullptr},
      {"parallel setup short",
       kParallelBitTiming,
       {{0, 0, 0}, {1, 0, 2 * kUnit}, {1, 1, kUnit - short_by}},
       "data out was stable before the rising clock for"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TimingRecord record;
    LineTimingJudge judge(c.timing, record);
    std::uint64_t t = 1'000'000'000;
    for (const Change& change : c.changes) {
      t += change.after_ns;
      judge.OnLines(change.data, change.clock, t);
    }
    if (c.breach == nullptr) {
      EXPECT_TRUE(record.kept()) << record.Summary();
    } else {
      ASSERT_EQ(record.count(), 1u) << record.Summary();
      EXPECT_TRUE(record.breaches().front().what.starts_with(c.breach)) << record.Summary();
    }
  }
}

TEST(LineTimingJudge, TheDataLinesAreLeftAloneAfterTheyBecomeOutputs) {
  // A wait of 10 ms on the tick counter lasts more than 9 ms.
  for (const std::uint64_t after : {9 * kMs, 9 * kMs - 1}) {
    SCOPED_TRACE(after);
    TimingRecord record;
    LineTimingJudge judge(kParallelBitTiming, record);
    judge.OnOutputsEnabled(kMs);
    judge.OnLines(0, 0, kMs + after);
    judge.OnLines(1, 0, kMs + after + kUnit);  // only the first write waits
    EXPECT_EQ(record.count(), after < 9 * kMs ? 1u : 0u) << record.Summary();
  }
}

TEST(CommandTimingJudge, EachByteOfACommandWaitsItsGap) {
  struct Case {
    CommandByte role;
    std::uint64_t needed_ns;
  };
  for (const Case& c :
       {Case{CommandByte::kReadAddress, 8 * kMs}, Case{CommandByte::kReadCollect, 4 * kMs},
        Case{CommandByte::kWriteCommand, 4 * kMs}, Case{CommandByte::kWriteAddress, 4 * kMs},
        Case{CommandByte::kWriteValue, 4 * kMs}, Case{CommandByte::kWriteCollect, 23 * kMs},
        Case{CommandByte::kOther, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.role));
    TimingRecord record;
    CommandTimingJudge judge(record);
    judge.OnByte(c.role, kMs + c.needed_ns, kMs);
    EXPECT_TRUE(record.kept()) << record.Summary();
    judge.OnByte(c.role, kMs + c.needed_ns - 1, kMs);
    EXPECT_EQ(record.count(), c.needed_ns > 0 ? 1u : 0u) << record.Summary();
  }
}

// A restart into setup mode, then the first rising clock after the release.
TEST(Controller, TheFirmwareIsClockedOnlyAfterItsStartWait) {
  for (const std::uint64_t wait : {499 * kMs, 300 * kMs}) {
    SCOPED_TRACE(wait);
    Controller controller(DefaultControllerModel());
    std::uint64_t t = kMs;
    controller.OnLines({1, 0, false}, t);
    controller.OnLines({1, 0, true}, t += 100 * kMs);
    controller.OnLines({1, 1, true}, t += wait);
    EXPECT_EQ(controller.timing().kept(), wait >= 499 * kMs) << controller.timing().Summary();
  }
}

// A controller in setup mode sends the handshake answer 0x4F = 0100 1111
// during the exchange after a handshake request; its bits show only once
// the clock is high.
TEST(Controller, ItsNextBitShowsFromTheRisingClockOn) {
  ControllerModel model = DefaultControllerModel();
  model.setup_mode_at_start = true;
  Controller controller(model);
  std::uint64_t t = kMs;
  auto bit = [&](int data) {
    controller.OnLines({data, 0, true}, t += 10 * kUnit);
    controller.OnLines({data, 1, true}, t += 10 * kUnit);
    const int high = controller.DataLine(t += 5 * kUnit);
    controller.OnLines({data, 0, true}, t += 5 * kUnit);
    return high;
  };
  for (int i = 7; i >= 0; --i) bit((0xFE >> i) & 1);
  std::vector<int> while_high;
  std::vector<int> while_low_after_fall;
  for (int i = 7; i >= 0; --i) {
    while_high.push_back(bit(0));
    while_low_after_fall.push_back(controller.DataLine(t += kUnit));
  }
  EXPECT_EQ(while_high, (std::vector<int>{0, 1, 0, 0, 1, 1, 1, 1}));
  // While the clock is low the line still holds the bit before.
  EXPECT_EQ(while_low_after_fall, while_high);
}

}  // namespace
}  // namespace orv::sim
