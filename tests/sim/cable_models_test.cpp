// The emulated USB-serial cables as harsh as real ones: status reports that
// come at a period, late at times and in order; calls that are slow at
// times; a CP2102 whose status read is a transfer; a CH34x that fakes the
// break; a controller whose decoder time-out is a parameter.
#include <gtest/gtest.h>

#include <vector>

#include "sim/cable_timing.h"
#include "sim/controller_file.h"
#include "sim/emulated_ports.h"
#include "sim/simulated_machine.h"

namespace orv::sim {
namespace {

constexpr std::uint64_t kMs = 1'000'000;

// The copies a driver shows at each millisecond while the live status
// counts up once a millisecond (capture k sees status k).
std::vector<std::uint32_t> CopiesEachMs(const CableTiming& timing, std::uint64_t delay_ns, int ms) {
  StatusReports reports;
  reports.Reset(timing.seed);
  std::vector<std::uint32_t> copies;
  for (int t = 0; t <= ms; ++t) {
    const std::uint64_t now = static_cast<std::uint64_t>(t) * kMs;
    reports.Live(now, static_cast<std::uint32_t>(t));
    copies.push_back(reports.Copy(now + kMs / 2, delay_ns, timing));
  }
  return copies;
}

TEST(StatusReports, ACopyIsNeverNewerThanItsDelayAndNeverGoesBack) {
  struct Case {
    const char* what;
    CableTiming timing;
  };
  CableTiming late;
  late.report_period_ns = kMs;
  late.late_report_share = 0.2;
  late.late_report_ns = 7 * kMs;
  CableTiming jitter;
  jitter.report_period_ns = kMs;
  jitter.report_jitter_ns = 3 * kMs;
  const Case cases[] = {{"ideal stream", {}}, {"late reports", late}, {"jitter", jitter}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint32_t> copies = CopiesEachMs(c.timing, kMs, 400);
    std::uint32_t behind_most = 0;
    for (std::size_t t = 1; t < copies.size(); ++t) {
      // Read half a millisecond after status t went live: 1 ms of delay
      // shows t - 1 at best.
      EXPECT_LE(copies[t], t - 1) << "at " << t;
      EXPECT_GE(copies[t], copies[t - 1]) << "at " << t;
      behind_most = std::max<std::uint32_t>(behind_most, static_cast<std::uint32_t>(t) - copies[t]);
    }
    if (c.timing.late_report_share > 0) {
      EXPECT_GE(behind_most, 7u);
    }
    if (c.timing.report_jitter_ns > 0) {
      EXPECT_GE(behind_most, 3u);
    }
    // The same seed gives the same run.
    EXPECT_EQ(copies, CopiesEachMs(c.timing, kMs, 400));
  }
}

struct Cable {
  explicit Cable(PortModel model)
      : controller(DefaultControllerModel()), adapter(controller, clock) {
    adapter.SetPortModel(std::move(model));
  }
  VirtualClock clock;
  Controller controller;
  SerialAdapter adapter;
};

TEST(CableModels, SlowCallsCostTheirShareAndACp2102ReadsItsStatusLive) {
  PortModel slow = UsbSerialPortModel(1);
  slow.timing.slow_call_share = 1;
  slow.timing.slow_call_ns = 50 * kMs;
  Cable ch340(slow);
  EmulatedSerialPort port(ch340.adapter);
  const std::uint64_t start = ch340.clock.NowNs();
  ASSERT_TRUE(port.Escape(platform::LineEscape::kSetDtr));
  EXPECT_EQ(ch340.clock.NowNs() - start, 51 * kMs);

  Cable cp2102(Cp2102PortModel(1));
  EmulatedSerialPort polled(cp2102.adapter);
  ASSERT_TRUE(polled.Escape(platform::LineEscape::kSetDtr));
  std::uint32_t status = 0;
  const std::uint64_t before = cp2102.clock.NowNs();
  ASSERT_TRUE(polled.GetModemStatus(&status));
  EXPECT_EQ(cp2102.clock.NowNs() - before, kMs);
  EXPECT_NE(status & platform::kModemDsr, 0u);  // no copy: DTR's loop-back at once
  EXPECT_EQ(polled.Driver(), "cp210x");
}

// The break releases the controller for a NUL byte's time only, and
// clearing it waits until the byte is out.
TEST(CableModels, AFakedBreakLetsGoOfTheResetByItself) {
  Cable cable(FakeBreakCh34xPortModel(1));
  EmulatedSerialPort port(cable.adapter);
  cable.adapter.RecordLines(true);
  ASSERT_TRUE(port.Escape(platform::LineEscape::kSetBreak));
  const std::uint64_t set = cable.clock.NowNs();
  cable.clock.Advance(kFakeBreakLowNs - kMs);
  std::uint32_t status = 0;
  ASSERT_TRUE(port.GetModemStatus(&status));
  EXPECT_TRUE(cable.adapter.break_set());
  cable.clock.Advance(2 * kMs);
  ASSERT_TRUE(port.GetModemStatus(&status));
  EXPECT_FALSE(cable.adapter.break_set());
  ASSERT_TRUE(port.Escape(platform::LineEscape::kClrBreak));
  EXPECT_GE(cable.clock.NowNs(), set + kFakeBreakNs);
  const std::vector<PcLines>& seen = cable.adapter.lines_seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].reset_released);
  EXPECT_FALSE(seen[1].reset_released);
}

TEST(ControllerFile, TheDecoderTimeOutIsAParameter) {
  std::string error;
  EXPECT_EQ(ParseControllerFile("{}", &error)->command_timeout_ns, 100 * kMs);
  EXPECT_EQ(ParseControllerFile(R"({"decoder_timeout_ms": 40})", &error)->command_timeout_ns,
            40 * kMs);
  EXPECT_FALSE(ParseControllerFile(R"({"decoder_timeout_ms": 0})", &error));
  EXPECT_EQ(error, "\"decoder_timeout_ms\": must be 1..60000");
}

}  // namespace
}  // namespace orv::sim
