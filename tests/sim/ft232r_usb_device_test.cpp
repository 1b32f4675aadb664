// The FT232R at the USB level: the step rate its divisors give, how its
// samples come back in IN packets (status only after an idle gap, a part
// of a packet only at a latency tick), the host's wait on the clock, and a
// pulled cable.
#include "sim/ft232r_usb_device.h"

#include <gtest/gtest.h>

#include <map>

#include "sim/controller_file.h"

namespace orv::sim {
namespace {

constexpr std::uint64_t kMs = 1'000'000;
constexpr std::uint8_t kIdle = platform::kFtdiTxd | platform::kFtdiRts | platform::kFtdiDtr;

TEST(Ft232rUsbDevice, TheDivisorGivesTheStepRate) {
  struct Case {
    std::uint16_t value;
    std::uint16_t index;
    std::uint32_t rate;
  };
  const Case cases[] = {
      {0x0000, 0, 3'000'000},  // divisor 1
      {0x0001, 0, 2'000'000},  // 1.5
      {0x0004, 0, 750'000},    // what a rate set before bit-bang mode gives
      {0x4138, 0, 9600},       // 312.5
      {0x0003, 1, 888'888},    // 3.375: the index holds the fraction's top bit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ft232rRateOfDivisor(c.value, c.index), c.rate) << std::hex << c.value;
  }
}

struct Cable {
  Cable() : chip(controller, clock) {
    Control(0x0B, 0x0415);  // sync bit-bang on TXD, RTS, DTR
    Control(0x09, 1);       // latency timer 1 ms
  }
  void Control(std::uint8_t request, std::uint16_t value) {
    EXPECT_EQ(chip.SubmitControl(next_id, {0x40, request, value, 1, 0}, {}), UrbStatus::kDone);
    EXPECT_EQ(Reap(true).id, next_id++);
  }
  Ft232rUsbDevice::Completion Reap(bool wait) {
    std::optional<Ft232rUsbDevice::Completion> done = chip.Reap(wait);
    return done ? *done : Ft232rUsbDevice::Completion{0, UrbStatus::kInvalid, {}, 0};
  }
  // Submits an IN URB of `packets` packets; returns its id.
  std::uint64_t In(std::size_t packets) {
    EXPECT_EQ(chip.SubmitBulk(next_id, Ft232rUsbDevice::kInEndpoint, {},
                              packets * Ft232rUsbDevice::kMaxPacket),
              UrbStatus::kDone);
    return next_id++;
  }
  std::uint64_t Out(std::size_t steps) {
    const std::vector<std::uint8_t> out(steps, kIdle);
    EXPECT_EQ(chip.SubmitBulk(next_id, Ft232rUsbDevice::kOutEndpoint, out, 0), UrbStatus::kDone);
    return next_id++;
  }

  VirtualClock clock;
  Controller controller{DefaultControllerModel()};
  Ft232rUsbDevice chip;
  std::uint64_t next_id = 1;
};

TEST(Ft232rUsbDevice, SamplesComeInPacketsAndTheFirstAfterAnIdleGapIsStatusOnly) {
  Cable cable;
  cable.clock.Advance(10 * kMs);  // idle: the latency timer made a status packet
  const std::uint64_t start = cable.clock.NowNs();
  const std::uint64_t first = cable.In(1);
  const std::uint64_t second = cable.In(2);
  cable.Out(124);
  EXPECT_EQ(cable.Reap(false).id, 0u) << "nothing before its time";
  std::map<std::uint64_t, Ft232rUsbDevice::Completion> done;
  for (int k = 0; k < 3; ++k) {
    const Ft232rUsbDevice::Completion completion = cable.Reap(true);
    done[completion.id] = completion;
  }
  EXPECT_EQ(done[first].actual_length, 2u);
  const Ft232rUsbDevice::Completion& samples = done[second];
  EXPECT_EQ(samples.actual_length, 128u);
  EXPECT_EQ(samples.data[0], 0x01) << "status bytes first";
  EXPECT_EQ(samples.data[2] & kIdle, 0) << "the latch of 0, one step behind";
  EXPECT_EQ(samples.data[3] & kIdle, kIdle);
  // One round trip and the steps' time.
  EXPECT_LE(cable.clock.NowNs() - start, kMs + 124 * 334);
  EXPECT_EQ(cable.chip.status_only_packets(), 1u);
}

TEST(Ft232rUsbDevice, APartOfAPacketComesOnlyAtTheLatencyTick) {
  Cable cable;
  cable.Control(0x09, 16);  // the default latency timer
  cable.Out(10);
  EXPECT_EQ(cable.Reap(true).actual_length, 10u);
  cable.In(1);  // takes the status packet the timer made before the steps
  EXPECT_EQ(cable.Reap(true).actual_length, 2u);
  const std::uint64_t asked = cable.clock.NowNs();
  cable.In(1);
  EXPECT_EQ(cable.Reap(true).actual_length, 2u + 10u);
  EXPECT_GE(cable.clock.NowNs() - asked, 15 * kMs) << "the tick, not the request's round trip";
}

TEST(Ft232rUsbDevice, APulledCableEndsWhatIsInFlightAndTakesNothingMore) {
  Cable cable;
  cable.chip.UnplugAfterOutUrbs(1);
  cable.In(1);
  cable.Out(62);
  EXPECT_EQ(cable.Reap(true).status, UrbStatus::kDone) << "before the pull";
  EXPECT_EQ(cable.Reap(true).status, UrbStatus::kDone);
  cable.In(1);
  cable.Out(62);
  EXPECT_TRUE(cable.chip.unplugged());
  EXPECT_EQ(cable.Reap(false).status, UrbStatus::kShutdown);
  EXPECT_EQ(cable.Reap(false).status, UrbStatus::kShutdown);
  EXPECT_FALSE(cable.chip.Reap(true));
  EXPECT_EQ(cable.chip.SubmitBulk(99, Ft232rUsbDevice::kInEndpoint, {}, 64), UrbStatus::kNoDevice);
  EXPECT_EQ(cable.chip.SubmitControl(100, {0x40, 0x09, 1, 1, 0}, {}), UrbStatus::kNoDevice);
}

}  // namespace
}  // namespace orv::sim
