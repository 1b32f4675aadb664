// OpenPort, DetectAdapter and the parallel driver error.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "link/wire.h"
#include "resources/control_ids.h"
#include "support/rig.h"

namespace orv {
namespace {

using testing::Rig;
using testing::RigOptions;

// A rig on `port` with the main window open, the port selected but closed.
struct PortRig {
  // Both the emulated adapter and the stored setup use this one port name, so the port that the
  // main window selects is the one with a device on it. The two checks hold that precondition for
  // the tests below.
  explicit PortRig(const std::string& port = "COM1") : rig(Options(port)) {
    rig.OpenMainWindow();
    EXPECT_EQ(rig.link_state().port_kind, link::PortKind::kSerial);
    EXPECT_EQ(rig.link_state().port_name, port);
  }
  // Static because the constructor calls it in its initializer list, before `rig` exists.
  static RigOptions Options(const std::string& port) {
    RigOptions options;
    options.adapter_port = port;
    options.setup_port = port;
    return options;
  }
  Rig rig;
};

// The first OpenPort does the real opening; the counters are taken after it, so a single adapter
// access or tick read in the second call makes the test fail.
TEST(OpenPort, OnAnOpenPortReturnsAtOnceWithoutTouchingIt) {
  PortRig f;
  ASSERT_EQ(f.rig.link().OpenPort(), 0);
  // The address is compared afterwards: a port closed and opened again could give a new object
  // even though it still reads as open.
  const platform::SerialPort* port = f.rig.link_state().port.get();
  const std::uint64_t accesses = f.rig.adapter().accesses();
  const std::uint64_t ticks = f.rig.clock().tick_reads();
  // A marker text, so that clearing the error on the early return would be noticed as well as
  // setting one.
  f.rig.app().state().shell.error_text = "untouched";
  EXPECT_EQ(f.rig.link().OpenPort(), 0);
  EXPECT_EQ(f.rig.link_state().port.get(), port);
  EXPECT_EQ(f.rig.adapter().accesses(), accesses);
  EXPECT_EQ(f.rig.clock().tick_reads(), ticks);
  EXPECT_EQ(f.rig.app().state().shell.error_text, "untouched");
  EXPECT_TRUE(f.rig.adapter().is_open());
}

// One case sets one flag, so one setup step fails at a time and the text can be matched to that
// step. The name becomes the test's suffix, so it may hold only letters, digits and underscores.
struct OpenFailure {
  const char* name;
  bool get_config, set_config, set_timeouts;
  const char* text;
};

class OpenPortFails : public ::testing::TestWithParam<OpenFailure> {};

// A port that opened but could not be set up is closed again, so a later
// attempt can open it once the fault is gone.
TEST_P(OpenPortFails, LeavesItsTextAndThePortClosed) {
  const OpenFailure c = GetParam();
  PortRig f;
  sim::PortFaults& faults = f.rig.adapter().port_faults();
  // The values are positional and have to stand in the order in which PortFaults declares its
  // fields.
  faults = {c.get_config, c.set_config, c.set_timeouts, std::nullopt};
  EXPECT_EQ(f.rig.link().OpenPort(), 1);
  EXPECT_EQ(f.rig.app().state().shell.error_text, c.text);
  EXPECT_FALSE(f.rig.link_state().port_open);
  EXPECT_FALSE(f.rig.adapter().is_open());
  // `faults` refers to the adapter's own record, so clearing it here acts on the next OpenPort.
  faults = {};
  EXPECT_EQ(f.rig.link().OpenPort(), 0);
  EXPECT_TRUE(f.rig.link_state().port_open);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OpenPortFails,
    ::testing::Values(
        OpenFailure{"GetConfig", true, false, false, "Kann COM-Port Einstellung nicht lesen."},
        OpenFailure{"SetConfig", false, true, false, "Kann COM-Port Einstellung nicht schreiben."},
        OpenFailure{"SetTimeouts", false, false, true, "Kann TIMEOUTS nicht schreiben."}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The rig's device sits on COM1. The name is changed while the port is still closed, so this
// OpenPort is the first to use it.
TEST(OpenPort, APortWithoutDeviceGivesTheInitError) {
  PortRig f;
  f.rig.link_state().port_name = "COM7";
  EXPECT_EQ(f.rig.link().OpenPort(), 1);
  EXPECT_EQ(f.rig.app().state().shell.error_text, "COM-Init-Error!");
  EXPECT_FALSE(f.rig.link_state().port_open);
}

TEST(DetectAdapter, OnAParallelPortReturnsAtOnce) {
  RigOptions options;
  options.setup_port = "0378";
  options.parallel_adapter = true;
  Rig rig(options);
  rig.OpenMainWindow();
  ASSERT_EQ(rig.link_state().port_kind, link::PortKind::kParallel);
  // Both values are tried because a call that wrote a fixed result would go unnoticed if the flag
  // already held it.
  for (bool detected : {false, true}) {
    rig.link_state().adapter_detected = detected;
    // Unchanged counters show that the call neither waited nor touched a port, since each would
    // cost a tick read or an access.
    const std::uint64_t ticks = rig.clock().tick_reads();
    const std::uint64_t accesses = rig.clock().port_accesses();
    EXPECT_EQ(rig.link().DetectAdapter(), 0);
    EXPECT_EQ(rig.link_state().adapter_detected, detected);
    EXPECT_EQ(rig.clock().tick_reads(), ticks);
    EXPECT_EQ(rig.clock().port_accesses(), accesses);
  }
  EXPECT_FALSE(rig.link_state().port_open);
}

// Open, DTR up for 150 ms with DSR on, DTR down for 150 ms with DSR off.
TEST(DetectAdapter, ChecksTheLoopBackBothWays) {
  PortRig f("COM3");
  // Recording starts before the call, while the port is closed, so line changes made during the
  // opening would show in the transcript too.
  f.rig.adapter().RecordLines(true);
  const std::uint64_t start = f.rig.clock().NowNs();
  EXPECT_EQ(f.rig.link().DetectAdapter(), 0);
  // Two waits of 150 ms make 300,000,000 ns. It is a lower bound because tick reads and port
  // accesses also move the virtual clock.
  EXPECT_GE(f.rig.clock().NowNs() - start, 300'000'000u);
  // Each level is sampled just once, after its wait; polling during the wait would give a longer
  // run than r1.
  EXPECT_EQ(testing::Wire(f.rig.adapter().line_events()), "DTR1 r1 DTR0 r1");
  EXPECT_TRUE(f.rig.link_state().adapter_detected);
  EXPECT_TRUE(f.rig.link_state().port_open);
  EXPECT_EQ(f.rig.adapter().dtr(), 0);
}

TEST(DetectAdapter, WithoutLoopBackNamesThePort) {
  PortRig f("COM3");
  // A successful detection comes first so that `adapter_detected` is true and the failing one has
  // something to take back.
  ASSERT_EQ(f.rig.link().DetectAdapter(), 0);
  f.rig.controller().faults().no_adapter = true;
  EXPECT_EQ(f.rig.link().DetectAdapter(), 1);
  EXPECT_EQ(f.rig.app().state().shell.error_text, "No Adaptor found at COM3\n");
  EXPECT_FALSE(f.rig.link_state().adapter_detected);
  // The failure leaves the port open and shows no box: it is reported through the return value and
  // `error_text` alone.
  EXPECT_TRUE(f.rig.link_state().port_open);
  EXPECT_TRUE(f.rig.desktop().MessageBoxes().empty());
}

// No way to reach the parallel port: the box, then the current window ends.
TEST(DriverError, EndsTheCurrentWindow) {
  RigOptions options;
  options.setup_port = "COM9";  // selects nothing: parallel at 0x378
  Rig rig(options);
  rig.OpenMainWindow();
  ASSERT_EQ(rig.link_state().port_kind, link::PortKind::kParallel);
  // With neither the driver nor direct port access, the exchange below has to take the error path.
  ASSERT_FALSE(rig.link_state().port_driver_available);
  ASSERT_FALSE(rig.link_state().direct_port_io);
  // The error ends whichever window is current, so one has to be set for the result to be seen.
  rig.app().shell().SetCurrentWindow(&rig.main());
  // A marker value: it has to survive, which shows that the failed access stores no made-up input.
  rig.link_state().parallel_in = 0x4321;

  rig.link_state().tx_value = 0x55;
  rig.link().ExchangeByte();

  // One box for the whole byte, not one for each port access it would have needed.
  ASSERT_EQ(rig.desktop().MessageBoxes().size(), 1u);
  const ui::DesktopEvent box = rig.desktop().MessageBoxes()[0];
  EXPECT_EQ(box.text, "Error during driver access!");
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.owner, 0);
  EXPECT_TRUE(rig.main().ended());
  EXPECT_EQ(rig.main().result(), 1);
  EXPECT_EQ(rig.link_state().parallel_in, 0x4321);
}

}  // namespace
}  // namespace orv
