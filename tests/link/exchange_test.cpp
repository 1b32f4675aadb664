// The bit exchange on the wire: bit order, line changes and polls per bit,
// the data-out raise after a detected adapter, the lean backend's line
// changes on a tty and on a port of one line a call, TxValue and RxValue.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/loop_back_proof.h"
#include "link/wire.h"
#include "resources/control_ids.h"
#include "support/rig.h"

namespace orv {
namespace {

using testing::Rig;
using testing::SerialBitWire;
using testing::Wire;

// The main window on COM1 with the emulated adapter; the port is opened by
// choosing COM1 (which detects the adapter) or by OpenPort alone.
struct SerialRig {
  explicit SerialRig(bool detect) {
    rig.OpenMainWindow();
    if (detect) {
      EXPECT_TRUE(rig.main().ChooseMenu(res::kPortCom1Item));
      EXPECT_TRUE(rig.link_state().adapter_detected);
    } else {
      rig.link_state().port_kind = link::PortKind::kSerial;
      EXPECT_EQ(rig.link().OpenPort(), 0);
      EXPECT_FALSE(rig.link_state().adapter_detected);
    }
    EXPECT_TRUE(rig.desktop().MessageBoxes().empty());
  }
  std::vector<sim::LineEvent> RecordExchangeByte(std::int32_t tx) {
    rig.link_state().tx_value = tx;
    rig.adapter().RecordLines(true);
    rig.link().ExchangeByte();
    std::vector<sim::LineEvent> events = rig.adapter().line_events();
    rig.adapter().RecordLines(false);
    return events;
  }
  Rig rig;
};

std::string ByteWire(std::uint8_t byte, bool detected) {
  std::string wire = "r10";  // the leading BitDelay(2)
  for (int bit = 7; bit >= 0; --bit) wire += " " + SerialBitWire((byte >> bit) & 1, detected);
  return wire;
}

class ExchangeByteWire : public ::testing::TestWithParam<bool> {};

// 0x1A5: bit 8 is not sent, the low byte goes out MSB first.
TEST_P(ExchangeByteWire, SendsTheLowByteMsbFirst) {
  const bool detected = GetParam();
  SerialRig f(detected);
  const std::vector<sim::LineEvent> events = f.RecordExchangeByte(0x1A5);
  EXPECT_EQ(testing::BitsAtRisingClock(events), (std::vector<int>{1, 0, 1, 0, 0, 1, 0, 1}));
  EXPECT_EQ(Wire(events), ByteWire(0xA5, detected));
}

// Data out is raised to 1 after the rising edge only once the adapter has
// been detected, so the controller's bit is read with DTR high.
TEST_P(ExchangeByteWire, DataOutAtTheCtsSample) {
  const bool detected = GetParam();
  SerialRig f(detected);
  const std::vector<sim::LineEvent> events = f.RecordExchangeByte(0xA5);
  const std::vector<int> expected =
      detected ? std::vector<int>(8, 1) : std::vector<int>{1, 0, 1, 0, 0, 1, 0, 1};
  EXPECT_EQ(testing::DtrAtSamples(events, 10), expected);
}

INSTANTIATE_TEST_SUITE_P(Adapter, ExchangeByteWire, ::testing::Values(false, true),
                         [](const auto& param_info) {
                           return param_info.param ? "Detected" : "NotDetected";
                         });

TEST(ExchangeByte, ADetectionThatFailsLaterStopsTheRaise) {
  SerialRig f(true);
  f.rig.controller().faults().no_adapter = true;
  EXPECT_EQ(f.rig.link().DetectAdapter(), 1);
  f.rig.controller().faults().no_adapter = false;
  EXPECT_EQ(Wire(f.RecordExchangeByte(0x3C)), ByteWire(0x3C, false));
}

struct AccessCase {
  bool detected;
  std::int32_t count;
};

class AccessesPerBit : public ::testing::TestWithParam<AccessCase> {};

// Per bit: four line changes and reads (five once detected) and 8 (10) delay
// units of 5 x BitDelayCount polls; a byte adds its leading BitDelay(2).
TEST_P(AccessesPerBit, LineOperationsPlusPolls) {
  const AccessCase c = GetParam();
  SerialRig f(c.detected);
  f.rig.link_state().bit_delay_count = c.count;
  const std::uint64_t lines = c.detected ? 5 : 4;
  const std::uint64_t units = c.detected ? 10 : 8;
  const std::uint64_t per_bit = lines + 5 * units * static_cast<std::uint64_t>(c.count);
  const std::uint64_t leading = 10 * static_cast<std::uint64_t>(c.count);

  std::uint64_t before = f.rig.adapter().accesses();
  f.rig.link().ExchangeByte();
  EXPECT_EQ(f.rig.adapter().accesses() - before, leading + 8 * per_bit);

  before = f.rig.adapter().accesses();
  f.rig.link().ExchangeWord();
  EXPECT_EQ(f.rig.adapter().accesses() - before, 16 * per_bit);
}

INSTANTIATE_TEST_SUITE_P(Counts, AccessesPerBit,
                         ::testing::Values(AccessCase{false, 1}, AccessCase{true, 1},
                                           AccessCase{false, 3}, AccessCase{true, 3}));

// The lean backend on a CH340 whose samples are proven: every bit takes
// four line changes (clock down, clock up, and data out set for the rising
// clock and back at 1 for the sample, or for a 1 bit down and up again after
// it), but on a tty the falling clock and a 0 that follows it are one
// TIOCMSET. A port that sets one line a call (Windows) makes exactly one
// change more per 0 bit after the byte's first, and no other.
TEST(LeanExchange, OneLineACallCostsOneChangePerLaterZeroBit) {
  for (const std::uint8_t byte : {0x00, 0xFF, 0xA5, 0x5A, 0x80, 0x01}) {
    SCOPED_TRACE(static_cast<int>(byte));
    int later_zeros = 0;
    for (int bit = 6; bit >= 0; --bit) later_zeros += ((byte >> bit) & 1) == 0 ? 1 : 0;
    std::uint64_t changes[2] = {};
    int i = 0;
    for (const sim::PortModel& port :
         {sim::UsbSerialPortModel(1), sim::WindowsUsbSerialPortModel(1)}) {
      Rig rig;
      rig.adapter().SetPortModel(port);
      rig.OpenMainWindow();
      ASSERT_TRUE(rig.main().ChooseMenu(res::kPortCom1Item));
      ASSERT_TRUE(link::ProvesSamples(rig.link_state()));
      rig.link().ExchangeByte();  // leaves the lines as a byte before leaves them
      rig.link_state().tx_value = byte;
      const std::uint64_t before = rig.adapter().escapes();
      rig.link().ExchangeByte();
      changes[i++] = rig.adapter().escapes() - before;
      EXPECT_TRUE(rig.desktop().MessageBoxes().empty());
    }
    EXPECT_EQ(changes[1], 8u * 4);
    EXPECT_EQ(changes[0], changes[1] - static_cast<std::uint64_t>(later_zeros));
  }
}

// A rig whose controller is in setup mode, ready for raw exchanges.
struct SetupModeRig {
  SetupModeRig() {
    rig.OpenMainWindow();
    EXPECT_EQ(rig.app().protocol().ConnectSetup(), 0);
    rig.controller().ClearLog();
  }
  void Exchange(std::int32_t tx) {
    rig.link_state().tx_value = tx;
    rig.link().ExchangeByte();
  }
  Rig rig;
};

TEST(ExchangeByte, WithoutANewTxValueSendsTheSameByteAgain) {
  SetupModeRig f;
  f.Exchange(0x37);
  f.rig.link().ExchangeByte();
  EXPECT_EQ(f.rig.controller().bytes_received(), (std::vector<std::uint8_t>{0x37, 0x37}));
  EXPECT_EQ(f.rig.link_state().tx_value, 0x37);
}

TEST(ExchangeByte, ClearsAndMasksRxValue) {
  SetupModeRig f;
  f.rig.controller().faults().scripted_replies = {0xC3};
  f.Exchange(0x11);
  f.rig.link_state().rx_value = 0x7FFF0000;
  f.Exchange(0x22);
  EXPECT_EQ(f.rig.link_state().rx_value, 0xC3);
}

// The word's high byte arrives with the first eight bits; RxValue is not
// cleared, so the byte received before moves up to bits 23..16.
TEST(ExchangeWord, ShiftsSixteenBitsOnTopOfRxValue) {
  SetupModeRig f;
  f.rig.controller().faults().scripted_replies = {0xAB, 0x12, 0x34};
  f.Exchange(0x01);  // its reply, 0xAB, comes with the next byte
  f.Exchange(0x02);
  ASSERT_EQ(f.rig.link_state().rx_value, 0xAB);
  f.rig.link_state().tx_value = 0x1A5C3;
  f.rig.link().ExchangeWord();
  EXPECT_EQ(f.rig.link_state().rx_value, 0xAB1234);
  EXPECT_EQ(f.rig.controller().bytes_received(),
            (std::vector<std::uint8_t>{0x01, 0x02, 0xA5, 0xC3}));
}

// The parallel adapter: D0 data, D1 clock, data in on status bit 6; four
// port accesses and three delay units per bit.
TEST(ParallelExchange, ReadsACellThroughThePortDriver) {
  testing::RigOptions options;
  options.setup_port = "0378";
  options.parallel_adapter = true;
  options.model.setup_mode_at_start = true;
  Rig rig(options);
  rig.OpenMainWindow();
  ASSERT_EQ(rig.link_state().port_kind, link::PortKind::kParallel);
  ASSERT_EQ(rig.link_state().parallel_base, 0x378);
  ASSERT_TRUE(rig.link_state().port_driver_available);
  rig.link().SetReset(link::ResetLine::kReleased);

  EXPECT_EQ(rig.app().protocol().ConnectSetup(), 0);
  EXPECT_EQ(rig.app().protocol().ReadCell(12), 102);
  EXPECT_EQ(rig.controller().bytes_received(),
            (std::vector<std::uint8_t>{0xFE, 0xFE, 0xFE, 0xFE, 0x55, 12, 0x00}));
  EXPECT_EQ(rig.controller().resets(), 0);
  EXPECT_TRUE(rig.desktop().MessageBoxes().empty());

  rig.link_state().bit_delay_count = 2;
  const std::uint64_t before = rig.machine().parallel_port()->accesses();
  rig.link().ExchangeByte();
  EXPECT_EQ(rig.machine().parallel_port()->accesses() - before, 5u * 2 * 2 + 8 * (4 + 3 * 5 * 2));
  // Clock low between bits, reset still released, bits 2 and 4..7 clear.
  EXPECT_EQ(rig.machine().parallel_port()->data_register() & 0xFE, 0x08);
}

}  // namespace
}  // namespace orv
