// The setup command protocol against the emulated controller: the handshake
// with its restart, the failures it shows, cell reads and writes with their
// waits and the read-back.
#include "protocol/setup_protocol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/wire.h"
#include "resources/control_ids.h"
#include "support/rig.h"

namespace orv {
namespace {

using sim::DecodedCommand;
using testing::Rig;
using testing::Wire;
using Kind = DecodedCommand::Kind;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kMs = 1'000'000;

// The main window on COM1, the main window as CurrentWindow, port closed.
struct ProtocolRig {
  explicit ProtocolRig(testing::RigOptions options = {}) : rig(std::move(options)) {
    rig.OpenMainWindow();
    rig.app().shell().SetCurrentWindow(&rig.main());
  }
  protocol::SetupProtocol& protocol() { return rig.app().protocol(); }
  std::vector<ui::DesktopEvent> boxes() { return rig.desktop().MessageBoxes(); }
  Rig rig;
};

// Time from the event with `from` to the next line event after it.
std::uint64_t GapAfter(const std::vector<sim::LineEvent>& events, platform::LineEscape from) {
  for (std::size_t i = 0; i + 1 < events.size(); ++i) {
    if (events[i].kind == sim::LineEvent::Kind::kEscape && events[i].escape == from) {
      return events[i + 1].t_ns - events[i].t_ns;
    }
  }
  return 0;
}

class FirstHandshake : public ::testing::TestWithParam<std::uint32_t> {};

// With the port still closed, the first pair reaches nothing: the stale
// modem status gives 0x00 or 0xFF, which leads to the detection that opens
// the port, then the restart: reset active with data out high and clock
// low for 100 ms, released, 500 ms for the firmware to come up.
TEST_P(FirstHandshake, RunsOnAClosedPortAndLeadsToDetectionAndRestart) {
  ProtocolRig f;
  f.rig.link_state().modem_status = GetParam();
  f.rig.adapter().RecordLines(true);
  ASSERT_FALSE(f.rig.link_state().port_open);

  EXPECT_EQ(f.protocol().ConnectSetup(), 0);

  const std::vector<sim::LineEvent>& events = f.rig.adapter().line_events();
  EXPECT_EQ(Wire(events).rfind("DTR1 r1 DTR0 r1 BRK0 DTR1 RTS0 BRK1 r10 DTR1", 0), 0u)
      << Wire(events);
  // A wait is as exact as the millisecond tick: up to one tick short.
  EXPECT_GT(GapAfter(events, platform::LineEscape::kClrRts), 99 * kMs);
  EXPECT_LT(GapAfter(events, platform::LineEscape::kClrRts), 101 * kMs);
  EXPECT_GT(GapAfter(events, platform::LineEscape::kSetBreak), 499 * kMs);
  EXPECT_EQ(f.rig.controller().bytes_received(), (Bytes{0xFE, 0xFE}));
  EXPECT_EQ(f.rig.controller().log().size(), 2u);  // one handshake entry per 0xFE
  EXPECT_EQ(f.rig.link_state().rx_value, protocol::kHandshakeAnswer);
  EXPECT_TRUE(f.rig.link_state().port_open);
  EXPECT_TRUE(f.boxes().empty());
  EXPECT_EQ(f.rig.main().Text(res::kStatusField), " ");
}

INSTANTIATE_TEST_SUITE_P(StaleStatus, FirstHandshake,
                         ::testing::Values(0u, platform::kModemCts | platform::kModemDsr));

// A controller already in setup mode answers the first pair: no detection,
// no restart, and the second pair runs all the same.
TEST(ConnectSetup, ControllerInSetupModeIsNotRestarted) {
  ProtocolRig f;
  ASSERT_EQ(f.protocol().ConnectSetup(), 0);
  f.rig.controller().ClearLog();
  const int resets = f.rig.controller().resets();
  f.rig.adapter().RecordLines(true);
  const std::uint64_t start = f.rig.clock().NowNs();

  EXPECT_EQ(f.protocol().ConnectSetup(), 0);

  EXPECT_EQ(f.rig.controller().resets(), resets);
  EXPECT_LT(f.rig.clock().NowNs() - start, 50 * kMs);  // detection alone takes 300 ms
  const std::string wire = Wire(f.rig.adapter().line_events());
  EXPECT_EQ(wire.find("BRK"), std::string::npos);
  EXPECT_EQ(f.rig.controller().bytes_received(), (Bytes{0xFE, 0xFE, 0xFE, 0xFE}));
  EXPECT_TRUE(f.boxes().empty());
}

struct RefusalCase {
  const char* name;
  sim::Faults faults;
  // Connected once before the faults start: no restart then.
  bool connected_before;
  const char* text;
  // What the box's detail says of what the link saw.
  std::vector<std::string> detail;
  int resets;
};

sim::Faults EchoDevice() {
  sim::Faults faults;
  faults.echo_device = true;
  return faults;
}
sim::Faults StuckAt(int level) {
  sim::Faults faults;
  faults.data_stuck_at = level;
  return faults;
}
sim::Faults WrongAnswer(std::uint8_t answer) {
  sim::Faults faults;
  faults.wrong_handshake = sim::Faults::WrongHandshake{1, answer};
  return faults;
}
// The first handshake's answer comes, the second's is lost.
sim::Faults SecondAnswerLost() {
  sim::Faults faults;
  faults.scripted_replies = {0x4F, 0x00, 0x12};
  return faults;
}

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class ConnectRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ConnectRefused, ShowsOneBoxWithWhatTheLinkSawAndFails) {
  const RefusalCase& c = GetParam();
  ProtocolRig f;
  if (c.connected_before) {
    ASSERT_EQ(f.protocol().ConnectSetup(), 0);
  }
  f.rig.controller().faults() = c.faults;
  EXPECT_EQ(f.protocol().ConnectSetup(), 1);
  ASSERT_EQ(f.boxes().size(), 1u);
  EXPECT_EQ(f.boxes()[0].text, c.text);
  EXPECT_EQ(f.boxes()[0].caption, "ERROR!");
  EXPECT_EQ(f.boxes()[0].owner, 0);
  for (const std::string& said : c.detail) {
    EXPECT_NE(f.boxes()[0].detail.find(said), std::string::npos)
        << "\"" << said << "\" in: " << f.boxes()[0].detail;
  }
  EXPECT_EQ(f.rig.controller().resets(), c.resets);  // one restart at most, no retries
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ConnectRefused,
    ::testing::Values(
        RefusalCase{
            "Echo", EchoDevice(), false, "device not supported!", {"COM1", "0xFE", "echoes"}, 1},
        RefusalCase{"CtsLow",
                    StuckAt(0),
                    false,
                    "no connection!",
                    {"COM1", "DSR follows DTR", "stayed low", "0x00", "0x4F", "powered"},
                    1},
        RefusalCase{"CtsHigh",
                    StuckAt(1),
                    false,
                    "no connection!",
                    {"COM1", "DSR follows DTR", "stayed high", "0xFF"},
                    1},
        RefusalCase{
            "Garbled", WrongAnswer(0x5A), false, "no connection!", {"COM1", "0x5A", "garbled"}, 1},
        RefusalCase{"SecondLost",
                    SecondAnswerLost(),
                    true,
                    "no connection!",
                    {"COM1", "first handshake", "0x12"},
                    1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct AdapterFailureCase {
  const char* name;
  const char* port;
  bool no_adapter;
  const char* text;
};

class ConnectWithoutAdapter : public ::testing::TestWithParam<AdapterFailureCase> {};

TEST_P(ConnectWithoutAdapter, ShowsThePortTextAndBlanksTheStatusField) {
  const AdapterFailureCase c = GetParam();
  testing::RigOptions options;
  options.setup_port = c.port;
  ProtocolRig f(options);
  f.rig.controller().faults().no_adapter = c.no_adapter;
  f.rig.main().EnableItem(res::kStatusField, true);
  f.rig.main().SetItemText(res::kStatusField, "einlesen......");

  EXPECT_EQ(f.protocol().ConnectSetup(), 1);

  ASSERT_EQ(f.boxes().size(), 1u);
  EXPECT_EQ(f.boxes()[0].text, c.text);
  EXPECT_EQ(f.boxes()[0].caption, "Error");
  EXPECT_EQ(f.boxes()[0].owner, 0);
  EXPECT_EQ(f.rig.main().Text(res::kStatusField), " ");
  EXPECT_FALSE(f.rig.main().IsItemEnabled(res::kStatusField));
  EXPECT_EQ(f.rig.controller().resets(), c.no_adapter ? 1 : 0);  // opening holds it in reset
}

INSTANTIATE_TEST_SUITE_P(
    Ports, ConnectWithoutAdapter,
    ::testing::Values(AdapterFailureCase{"NoLoopBack", "COM1", true, "No Adaptor found at COM1\n"},
                      AdapterFailureCase{"NoDevice", "COM6", false, "COM-Init-Error!"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A connected rig: ConnectSetup done, logs cleared.
struct ConnectedRig : ProtocolRig {
  ConnectedRig() {
    EXPECT_EQ(protocol().ConnectSetup(), 0);
    rig.controller().ClearLog();
  }
};

TEST(ReadCell, SendsUAddressZeroAndLeavesTheValueInRxValue) {
  ConnectedRig f;
  const std::uint64_t start = f.rig.clock().NowNs();
  EXPECT_EQ(f.protocol().ReadCell(0x120), 0x21);  // only the low 8 bits go out: cell 32
  EXPECT_EQ(f.protocol().ReadCell(12), 102);
  EXPECT_GE(f.rig.clock().NowNs() - start, 2 * 15 * kMs);
  EXPECT_EQ(f.rig.link_state().rx_value, 102);
  EXPECT_EQ(f.rig.link_state().tx_value, 0);
  EXPECT_EQ(f.rig.controller().bytes_received(), (Bytes{0x55, 0x20, 0x00, 0x55, 12, 0x00}));
}

struct WriteCase {
  int address;
  int value;
  std::uint8_t stored;
};

class WriteCellStores : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteCellStores, TheLowByteAndChecksTheReadBack) {
  const WriteCase c = GetParam();
  ConnectedRig f;
  const std::uint64_t start = f.rig.clock().NowNs();
  EXPECT_EQ(f.protocol().WriteCell(c.address, c.value), 0);
  EXPECT_GE(f.rig.clock().NowNs() - start, 40 * kMs);
  EXPECT_EQ(f.rig.link_state().rx_value, c.stored);
  EXPECT_EQ(f.rig.link_state().tx_value, c.stored);
  EXPECT_EQ(f.rig.controller().bytes_received(),
            (Bytes{0x56, static_cast<std::uint8_t>(c.address), c.stored, 0x00}));
  EXPECT_EQ(f.rig.controller().log(),
            (std::vector<DecodedCommand>{{Kind::kWrite, c.address, c.stored}}));
  EXPECT_EQ(f.protocol().ReadCell(c.address), c.stored);
  EXPECT_TRUE(f.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Values, WriteCellStores,
                         ::testing::Values(WriteCase{14, 0x1FF, 0xFF}, WriteCase{14, 33, 33},
                                           WriteCase{19, 0x100, 0x00}));

TEST(WriteCell, AFailedReadBackShowsWritingError) {
  ConnectedRig f;
  f.rig.controller().faults().failing_write_cell = 14;
  EXPECT_EQ(f.protocol().WriteCellSilent(14, 33), 1);
  EXPECT_TRUE(f.boxes().empty());
  EXPECT_EQ(f.protocol().WriteCell(14, 33), 1);
  ASSERT_EQ(f.boxes().size(), 1u);
  EXPECT_EQ(f.boxes()[0].text, "writing error!");
  EXPECT_EQ(f.boxes()[0].caption, "Error!");
  EXPECT_EQ(f.boxes()[0].owner, 0);
  EXPECT_EQ(f.rig.link_state().tx_value, 33);
  EXPECT_EQ(f.rig.link_state().rx_value, 34);
  EXPECT_EQ(f.protocol().WriteCell(15, 7), 0);  // other cells still write
}

struct EarlyReadBackCase {
  std::uint32_t wait_ms;  // before the collecting byte; the protocol waits 25
  int read_back;
  bool breach;  // the controller calls the wait too short
};

class EarlyReadBack : public ::testing::TestWithParam<EarlyReadBackCase> {};

// The EEPROM write takes longer than 5 ms: a collecting byte sent before
// the write is done gets the old value back.
TEST_P(EarlyReadBack, SeesTheOldValueUntilTheEepromWriteIsDone) {
  const EarlyReadBackCase c = GetParam();
  ConnectedRig f;
  link::Link& link = f.rig.link();
  ASSERT_EQ(f.protocol().ReadCell(14), 10);
  auto send = [&](int byte) {
    link.WaitMs(5);
    f.rig.link_state().tx_value = byte;
    link.ExchangeByte();
  };
  send(0x56);
  send(14);
  send(33);
  link.WaitMs(c.wait_ms);
  f.rig.link_state().tx_value = 0;
  link.ExchangeByte();
  EXPECT_EQ(f.rig.link_state().rx_value, c.read_back);
  EXPECT_EQ(f.protocol().ReadCell(14), 33);  // the write itself went through
  EXPECT_EQ(f.rig.controller().timing().kept(), !c.breach) << f.rig.controller().timing().Summary();
  f.rig.controller().timing().Clear();
}

INSTANTIATE_TEST_SUITE_P(Waits, EarlyReadBack,
                         ::testing::Values(EarlyReadBackCase{0, 10, true},
                                           EarlyReadBackCase{5, 10, true},
                                           EarlyReadBackCase{10, 33, true},
                                           EarlyReadBackCase{25, 33, false}));

}  // namespace
}  // namespace orv
