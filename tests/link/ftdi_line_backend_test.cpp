// The link on an emulated FT232R cable: how the port opens and closes, how
// long the holds last on the wire, and how many USB round trips it takes.
#include "link/ftdi_line_backend.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "link/link.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"

namespace orv::link {
namespace {

using platform::kFtdiDtr;
using platform::kFtdiRts;
using platform::kFtdiTxd;

// Ignores both callbacks, so the tests judge the link by its return values, state_, error_ and
// what the emulated chip recorded.
class NoHost final : public LinkHost {
 public:
  void DriverAccessFailed() override {}
  void WhileWaiting() override {}
};

class FtdiLinkTest : public ::testing::Test {
 protected:
  // The body runs after link_ has been built; the port kind and name still reach the link because
  // it shares state_. The chip has to be attached before a test opens the port.
  FtdiLinkTest() : machine_(sim::DefaultControllerModel(), sim::TimeBase::kVirtual) {
    machine_.AttachFt232r();
    state_.port_kind = PortKind::kSerial;
    state_.port_name = machine_.com_name();
  }

  sim::EmulatedFt232r& chip() { return *machine_.ft232r(); }
  sim::Controller& controller() { return machine_.controller(); }
  // Whether the recorded pins ever released the controller's reset.
  bool ResetReleased() {
    // TXD low means reset released. An empty record gives false, so RecordPins(true) must come
    // before the calls under test.
    const auto& changes = chip().pin_changes();
    return std::any_of(changes.begin(), changes.end(),
                       [](const auto& change) { return (change.pins & kFtdiTxd) == 0; });
  }

  sim::SimulatedMachine machine_;
  LinkState state_;
  std::string error_;
  NoHost host_;
  // Last, because it is built from the members above and must be destroyed before them.
  Link link_{state_, machine_.platform(), error_, host_};
};

TEST_F(FtdiLinkTest, OpensIntoBitBangWithTheLinesIdleAndNoResetPulse) {
  // Recording starts before the port opens, or a reset pulse during the opening would go unseen.
  chip().RecordPins(true);
  ASSERT_EQ(link_.DetectAdapter(), 0) << error_ << state_.port_failure;
  EXPECT_TRUE(state_.adapter_detected);
  EXPECT_TRUE(chip().in_bit_bang());
  EXPECT_EQ(chip().step_rate(), kBitBangStepRate);
  EXPECT_EQ(chip().latency_ms(), 1);
  EXPECT_FALSE(ResetReleased());
  EXPECT_EQ(chip().pins() & kBitBangOutputs, kBitBangIdle);
}

TEST_F(FtdiLinkTest, EnteringBitBangWithTheOutputsAtOnceReleasesReset) {
  // The model has the glitch the backend's order of calls avoids.
  chip().RecordPins(true);
  std::string error;
  auto chip_handle = chip().Open({}, &error);
  ASSERT_TRUE(chip_handle) << error;
  // The outputs are enabled before any idle byte has been written. The only byte sent afterwards
  // is kBitBangIdle, so the release seen below comes from the order of calls and not from the
  // data.
  ASSERT_TRUE(chip_handle->EnterSyncBitBang(kBitBangOutputs));
  std::uint8_t sample = 0;
  ASSERT_TRUE(chip_handle->Transfer({&kBitBangIdle, 1}, {&sample, 1}));
  EXPECT_TRUE(ResetReleased());
}

TEST_F(FtdiLinkTest, ClosingGivesTheChipBackToTheSerialDriverWithTheLinesIdle) {
  ASSERT_EQ(link_.DetectAdapter(), 0) << error_;
  // Moves reset and clock away from idle first, so that the idle pins after ClosePort show that
  // closing restored them.
  link_.SetReset(ResetLine::kReleased);
  link_.SetClock(1);
  link_.ClosePort();
  EXPECT_FALSE(state_.port_open);
  EXPECT_FALSE(chip().in_bit_bang());
  EXPECT_TRUE(chip().serial_driver_attached());
  EXPECT_EQ(chip().pins() & kBitBangOutputs, kBitBangIdle);
  EXPECT_EQ(link_.OpenPort(), 0) << "the port opens again";
}

TEST_F(FtdiLinkTest, AMissingOrBusyChipIsAComInitErrorWithItsReason) {
  chip().unplugged() = true;
  EXPECT_EQ(link_.OpenPort(), 1);
  // error_ has the fixed text for the user, while port_failure has the cause.
  EXPECT_EQ(error_, "COM-Init-Error!");
  EXPECT_EQ(state_.port_failure, "no FTDI device 0403:6001, 0403:6015 or 0403:6014 found");
  EXPECT_FALSE(state_.port_open);

  chip().unplugged() = false;
  std::string error;
  // This handle must stay in scope through the next OpenPort, as holding it is what makes the chip
  // busy.
  auto other_holder = chip().Open({}, &error);
  ASSERT_TRUE(other_holder) << error;
  EXPECT_EQ(link_.OpenPort(), 1);
  EXPECT_NE(state_.port_failure.find("in use"), std::string::npos) << state_.port_failure;
}

TEST_F(FtdiLinkTest, NoHoldOnTheWireIsShorterThanTheNativeMinimum) {
  ASSERT_EQ(link_.DetectAdapter(), 0) << error_;
  // Starts after detection, so only the exchanges are measured. They run back to back, which puts
  // the gaps between two calls under the same limit.
  chip().RecordPins(true);
  state_.tx_value = 0xA5;
  link_.ExchangeByte();
  link_.ExchangeWord();
  link_.Poll();
  const auto& changes = chip().pin_changes();
  // With fewer than two changes the loop would not run, shortest would stay at UINT64_MAX and the
  // check would pass without measuring anything.
  ASSERT_GE(changes.size(), 2u);
  std::uint64_t shortest = UINT64_MAX;
  for (std::size_t i = 1; i < changes.size(); ++i) {
    // Changes at 0, 1000 and 3000 ns give gaps of 1000 and 2000, so shortest is 1000. The hold
    // after the last change is not measured.
    shortest = std::min(shortest, changes[i].t_ns - changes[i - 1].t_ns);
  }
  // Every change in a serial bit cycle is followed by two delay units.
  EXPECT_GE(shortest, 2 * kMinDelayUnitNs);
  // And data out never changes with the rising clock.
  EXPECT_EQ(std::count(chip().data_at_rising_clock().begin(), chip().data_at_rising_clock().end(),
                       sim::kDataChangedAtEdge),
            0);
}

TEST_F(FtdiLinkTest, AByteExchangeIsOneUsbRoundTripWithoutALatencyWait) {
  ASSERT_EQ(link_.DetectAdapter(), 0) << error_;
  state_.tx_value = 0x5A;
  // The counters include the detection, so the exchange is measured as a difference from here.
  const std::uint64_t round_trips = chip().usb_round_trips();
  const std::uint64_t steps = chip().steps();
  const std::uint64_t start = machine_.virtual_clock()->NowNs();
  link_.ExchangeByte();
  const std::uint64_t took = machine_.virtual_clock()->NowNs() - start;
  EXPECT_EQ(chip().usb_round_trips() - round_trips, 1u);
  // A whole number of packets matters because an FTDI chip returns a full packet at once but keeps
  // a partly filled one until its latency timer runs out.
  EXPECT_EQ((chip().steps() - steps) % kBitBangPacketSamples, 0u);
  const std::uint64_t step_time = (chip().steps() - steps) * 1'000'000'000ull / kBitBangStepRate;
  // Allows one millisecond on top of the time the steps take. The extra 1 covers the division
  // above, which rounds down: at 333 ns a step, a fraction of a nanosecond is lost.
  EXPECT_LE(took, 1'000'000 + step_time + 1);
}

}  // namespace
}  // namespace orv::link
