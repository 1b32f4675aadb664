// The FT232R model: samples one step behind at the chip's levels, the
// latency timer's hold on part-filled packets, the RX FIFO's stall, and
// which selectors open it.
#include "sim/emulated_ft232r.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/controller_file.h"

namespace orv::sim {
namespace {

using platform::kFtdiDsr;
using platform::kFtdiDtr;
using platform::kFtdiRts;
using platform::kFtdiTxd;

constexpr std::uint8_t kOutputs = kFtdiTxd | kFtdiRts | kFtdiDtr;
constexpr std::uint8_t kIdle = kOutputs;

struct Cable {
  explicit Cable(Ft232rCosts costs = {}) : chip(controller, clock, costs) {}

  std::unique_ptr<platform::FtdiChip> OpenInBitBang(std::uint8_t latency_ms = 1) {
    std::string error;
    auto handle = chip.Open({}, &error);
    EXPECT_TRUE(handle) << error;
    EXPECT_TRUE(handle->SetLatencyTimer(latency_ms));
    EXPECT_TRUE(handle->EnterSyncBitBang(kOutputs));
    return handle;
  }

  VirtualClock clock;
  Controller controller{DefaultControllerModel()};
  EmulatedFt232r chip;
};

TEST(EmulatedFt232r, EachSampleShowsThePinsBeforeItsStepAtTtlLevels) {
  Cable cable;
  auto handle = cable.OpenInBitBang();
  // DTR on (D4 low) loops back to DSR on (D5 low), a step later.
  const std::vector<std::uint8_t> steps = {kIdle & ~kFtdiDtr, kIdle, kIdle & ~kFtdiDtr, kIdle};
  std::vector<std::uint8_t> samples(steps.size());
  ASSERT_TRUE(handle->Transfer(steps, samples));
  std::vector<bool> dsr_on;
  for (std::uint8_t sample : samples) dsr_on.push_back((sample & kFtdiDsr) == 0);
  // The first sample is before any step: the latch of 0 drove DTR on.
  EXPECT_EQ(dsr_on, (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(samples[1] & kOutputs, steps[0]);
  EXPECT_EQ(samples[3] & kOutputs, steps[2]);
}

TEST(EmulatedFt232r, APartFilledPacketWaitsForTheLatencyTimer) {
  struct Case {
    std::size_t steps;
    std::uint8_t latency_ms;
    bool waits;  // for a latency tick beyond the steps and the round trip
  };
  const Case cases[] = {{10, 16, true}, {10, 1, true}, {62, 16, false}, {124, 16, false}};
  for (const Case& c : cases) {
    Cable cable;
    auto handle = cable.OpenInBitBang(c.latency_ms);
    std::vector<std::uint8_t> steps(c.steps, kIdle);
    std::vector<std::uint8_t> samples(c.steps);
    const std::uint64_t start = cable.clock.NowNs();
    ASSERT_TRUE(handle->Transfer(steps, samples));
    const std::uint64_t took = cable.clock.NowNs() - start;
    const std::uint64_t no_wait = 1'000'000 + c.steps * 1'000'000'000ull / kFt232rTopStepRate;
    SCOPED_TRACE(c.steps);
    if (c.waits) {
      EXPECT_GT(took, no_wait);
      EXPECT_LE(took, no_wait + c.latency_ms * 1'000'000ull);
    } else {
      EXPECT_LE(took, no_wait + 1);
    }
  }
}

TEST(EmulatedFt232r, AFullRxFifoStopsTheChipUntilTheBusTakesAPacket) {
  Ft232rCosts costs;
  costs.in_packet_ns = 100'000;  // a slow bus: the steps outrun it
  Cable cable(costs);
  auto handle = cable.OpenInBitBang();
  cable.chip.RecordPins(true);
  std::vector<std::uint8_t> steps(1000);
  for (std::size_t k = 0; k < steps.size(); ++k) steps[k] = k % 2 == 0 ? kIdle : kIdle & ~kFtdiRts;
  std::vector<std::uint8_t> samples(steps.size());
  ASSERT_TRUE(handle->Transfer(steps, samples));
  const auto& changes = cable.chip.pin_changes();
  ASSERT_EQ(changes.size(), steps.size());
  // The first steps fill the FIFO at the step rate (333 ns each); then the
  // chip runs only as fast as the bus takes 62 samples away.
  EXPECT_LT(changes[255].t_ns - changes[0].t_ns, 90'000u);
  const std::uint64_t after_fifo = (steps.size() - kFt232rRxFifo - kFt232rInPacketData) /
                                   kFt232rInPacketData * costs.in_packet_ns;
  EXPECT_GE(changes.back().t_ns - changes[0].t_ns, after_fifo);
}

TEST(EmulatedFt232r, OpensForItsOwnIdsAndSerialNeverAComPortAndOneHolderAtATime) {
  Cable cable;
  std::string error;
  EXPECT_EQ(cable.chip.Open({platform::kFtdiVendorId, 0x6014, ""}, &error), nullptr);
  EXPECT_EQ(error, "no FTDI device 0403:6014 found");
  EXPECT_EQ(cable.chip.Open({platform::kFtdiVendorId, 0, "OTHER"}, &error), nullptr);
  EXPECT_NE(error.find("with serial \"OTHER\""), std::string::npos) << error;
  // A chip found by its COM port is one of the system's: the cable has none.
  EXPECT_EQ(cable.chip.Open({platform::kFtdiVendorId, 0, "", 3}, &error), nullptr);
  EXPECT_EQ(error, "no FTDI device 0403:6001, 0403:6015 or 0403:6014 on COM3 found");
  auto held = cable.chip.Open({platform::kFtdiVendorId, 0x6001, "ORV00001"}, &error);
  ASSERT_NE(held, nullptr) << error;
  EXPECT_FALSE(cable.chip.serial_driver_attached());
  EXPECT_EQ(cable.chip.Open({}, &error), nullptr);
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  held.reset();
  EXPECT_TRUE(cable.chip.serial_driver_attached());
  EXPECT_NE(cable.chip.Open({}, &error), nullptr);
}

}  // namespace
}  // namespace orv::sim
