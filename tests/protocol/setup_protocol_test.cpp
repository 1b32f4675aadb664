// The setup command protocol against the emulated controller: handshake and
// restart, the framing and waits of a cell read and write, the read-back.
#include "protocol/setup_protocol.h"

#include <gtest/gtest.h>

#include "support/rig.h"

namespace orv {
namespace {

using testing::Rig;

struct Connected {
  Connected() {
    rig.OpenMainWindow();
    EXPECT_EQ(rig.app().protocol().ConnectSetup(), 0);
    rig.controller().ClearLog();
  }
  protocol::SetupProtocol& protocol() { return rig.app().protocol(); }
  link::LinkState& link() { return rig.app().state().link; }
  // Virtual milliseconds that `run` takes.
  template <typename Run>
  double Ms(Run run) {
    const std::uint64_t t0 = rig.clock().NowNs();
    run();
    return static_cast<double>(rig.clock().NowNs() - t0) / 1e6;
  }
  Rig rig;
};

TEST(SetupProtocol, ReadAndWriteCarryTheirWaits) {
  Connected c;
  const double read_ms = c.Ms([&] { EXPECT_EQ(c.protocol().ReadCell(12), 102); });
  EXPECT_GE(read_ms, 15.0);
  EXPECT_LT(read_ms, 25.0);  // plus three byte exchanges
  const double write_ms = c.Ms([&] { EXPECT_EQ(c.protocol().WriteCell(14, 33), 0); });
  EXPECT_GE(write_ms, 40.0);
  EXPECT_LT(write_ms, 50.0);  // plus four
  EXPECT_EQ(c.rig.controller().bytes_received(),
            (std::vector<std::uint8_t>{0x55, 12, 0x00, 0x56, 14, 33, 0x00}));
}

TEST(SetupProtocol, WriteCellSendsTheLowEightBitsAndComparesThem) {
  Connected c;
  EXPECT_EQ(c.protocol().WriteCell(14, 0x1FF), 0);
  EXPECT_EQ(c.rig.controller().model().cells[14], 0xFF);
  EXPECT_EQ(c.link().rx_value, 0xFF);
  EXPECT_EQ(c.link().tx_value, 0xFF);
  EXPECT_EQ(c.protocol().ReadCell(30), 16);
  EXPECT_EQ(c.link().rx_value, 16);
  EXPECT_TRUE(c.rig.desktop().MessageBoxes().empty());

  c.rig.controller().faults().failing_write_cell = 19;
  EXPECT_EQ(c.protocol().WriteCellSilent(19, 20), 1);
  EXPECT_TRUE(c.rig.desktop().MessageBoxes().empty());
  EXPECT_EQ(c.protocol().WriteCell(19, 20), 1);
  ASSERT_EQ(c.rig.desktop().MessageBoxes().size(), 1u);
  EXPECT_EQ(c.rig.desktop().MessageBoxes()[0].text, "writing error!");
  EXPECT_EQ(c.rig.desktop().MessageBoxes()[0].caption, "Error!");
  EXPECT_EQ(c.rig.desktop().MessageBoxes()[0].owner, 0);
}

TEST(SetupProtocol, ControllerInSetupModeNeedsNoRestart) {
  Connected c;
  EXPECT_EQ(c.rig.controller().resets(), 1);
  EXPECT_EQ(c.protocol().ConnectSetup(), 0);
  EXPECT_EQ(c.rig.controller().resets(), 1);
}

TEST(SetupProtocol, WrongAnswersAfterTheRestart) {
  struct Case {
    const char* text;
    void (*fault)(sim::Faults&);
  };
  const Case cases[] = {
      {"device not supported!", [](sim::Faults& f) { f.echo_device = true; }},
      {"no connection!", [](sim::Faults& f) { f.data_stuck_at = 0; }},
      {"no connection!", [](sim::Faults& f) { f.data_stuck_at = 1; }},
  };
  for (const Case& test : cases) {
    Rig rig;
    rig.OpenMainWindow();
    test.fault(rig.controller().faults());
    EXPECT_EQ(rig.app().protocol().ConnectSetup(), 1);
    ASSERT_EQ(rig.desktop().MessageBoxes().size(), 1u);
    EXPECT_EQ(rig.desktop().MessageBoxes()[0].text, test.text);
    EXPECT_EQ(rig.desktop().MessageBoxes()[0].caption, "ERROR!");
  }
}

}  // namespace
}  // namespace orv
