/*
 * Drives the link and the protocol against the emulated controller. Each test has its own Rig, and
 * ConnectSetup has to succeed before bytes or cells are exchanged.
 */
#include "link/link.h"

#include <gtest/gtest.h>

#include "resources/control_ids.h"
#include "support/rig.h"

namespace orv {
namespace {

using testing::Rig;

TEST(Link, ExchangeByteSendsLowEightBitsMsbFirst) {
  Rig rig;
  rig.OpenMainWindow();
  link::Link& link = rig.app().link();
  ASSERT_EQ(rig.app().protocol().ConnectSetup(), 0);
  // Drops what the connect setup sent, so the count below covers this one byte.
  rig.controller().ClearLog();
  // The ninth bit is set on purpose: of 0x1A5 only 0xA5 may arrive.
  link.state().tx_value = 0x1A5;
  link.ExchangeByte();
  ASSERT_EQ(rig.controller().bytes_received().size(), 1u);
  EXPECT_EQ(rig.controller().bytes_received()[0], 0xA5);
}

TEST(Protocol, ReadsCellThroughTheRestart) {
  Rig rig;
  rig.OpenMainWindow();
  EXPECT_EQ(rig.app().protocol().ConnectSetup(), 0);
  EXPECT_EQ(rig.app().protocol().ReadCell(12), 102);
  EXPECT_EQ(rig.app().protocol().ReadCell(32), 0x21);
  EXPECT_EQ(rig.app().protocol().WriteCell(14, 33), 0);
  EXPECT_EQ(rig.app().protocol().ReadCell(14), 33);
  EXPECT_TRUE(rig.desktop().MessageBoxes().empty());
}

}  // namespace
}  // namespace orv
