// The usbser port: an RTS change before DTR has a level cannot be sent and
// is refused with the reason, changing nothing.
#include "link/dtr_after_rts_port.h"

#include <gtest/gtest.h>

#include "sim/controller_file.h"
#include "sim/emulated_ports.h"
#include "sim/sim_clock.h"

namespace orv {
namespace {

using platform::LineEscape;

TEST(DtrAfterRtsPort, AClockChangeBeforeDtrIsRefusedWithItsReason) {
  sim::VirtualClock clock;
  sim::Controller controller(sim::DefaultControllerModel());
  sim::SerialAdapter adapter(controller, clock);
  adapter.SetPortModel(sim::UsbserPortModel(1));
  link::DtrAfterRtsPort port(std::make_unique<sim::EmulatedSerialPort>(adapter));
  adapter.RecordLines(true);

  EXPECT_FALSE(port.Escape(LineEscape::kSetRts));
  EXPECT_NE(port.Failure().find("usbser"), std::string::npos) << port.Failure();
  EXPECT_TRUE(adapter.line_events().empty());

  EXPECT_TRUE(port.Escape(LineEscape::kSetDtr));
  EXPECT_TRUE(port.Escape(LineEscape::kSetRts));
  EXPECT_EQ(adapter.rts(), 1) << "the device has the clock once DTR followed it";
  EXPECT_EQ(adapter.line_events().size(), 3u);
}

}  // namespace
}  // namespace orv
