// The link on the real serial backend, over a pty: what a user sees when
// the chosen port is no adapter, is missing or is no terminal.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>

#include "link/link.h"
#include "platform/posix_serial_ports.h"
#include "platform/pty_pair.h"
#include "resources/control_ids.h"
#include "sim/sim_clock.h"
#include "support/rig.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

class QuietHost final : public link::LinkHost {
 public:
  void DriverAccessFailed() override { ++driver_failures; }
  void WhileWaiting() override {}
  void ExplainPortFailure(std::string_view why) override { reason = why; }
  int driver_failures = 0;
  std::string reason;
};

class LinkOnPty : public ::testing::Test {
 protected:
  LinkOnPty()
      : ports_({{"COM3", pty_.slave_path()},
                {"COM4", dir_.File("no-such-device")},
                {"COM5", dir_.File("plain-file")}}) {
    testing::WriteBytes(dir_.File("plain-file"), "");
    platform_.serial_ports = &ports_;
    platform_.ticks = &clock_;
    state_.port_kind = link::PortKind::kSerial;
  }

  void SetUp() override { ASSERT_TRUE(pty_.ok()) << "no pseudo-terminal available"; }

  link::Link& LinkOn(const std::string& com_name) {
    state_.port_name = com_name;
    return link_;
  }

  testing::PtyPair pty_;
  testing::TempDir dir_;
  platform::PosixSerialPorts ports_;
  sim::VirtualClock clock_;
  platform::Platform platform_;
  link::LinkState state_;
  std::string error_text_;
  QuietHost host_;
  link::Link link_{state_, platform_, error_text_, host_};
};

TEST_F(LinkOnPty, OpenPortConfiguresThePty) {
  testing::RawFd side(pty_.slave_path());  // before the port holds the pty
  ASSERT_GE(side.get(), 0);
  link::Link& link = LinkOn("COM3");
  ASSERT_EQ(link.OpenPort(), 0) << error_text_;
  EXPECT_TRUE(state_.port_open);
  const termios tio = side.Termios();
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));
  EXPECT_EQ(tio.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cc[VMIN], 0);
  EXPECT_EQ(tio.c_cc[VTIME], 1);
  // Open already: nothing is touched, the same port stays.
  platform::SerialPort* port = state_.port.get();
  EXPECT_EQ(link.OpenPort(), 0);
  EXPECT_EQ(state_.port.get(), port);
}

TEST_F(LinkOnPty, FailureTexts) {
  struct Case {
    const char* com_name;
    const char* text;
    bool opened;  // a port that did not open leaves AdapterDetected as it was
    std::string device;  // named in the reason
    const char* reason;  // what the reason says
  };
  const Case cases[] = {
      // DSR never follows DTR on a pty: it has no modem lines.
      {"COM3", "No Adaptor found at COM3\n", true, pty_.slave_path(),
       "is not a serial port with modem lines"},
      {"COM4", "COM-Init-Error!", false, dir_.File("no-such-device"), "does not exist"},
      {"COM5", "COM-Init-Error!", false, dir_.File("plain-file"), "is not a serial port"},
      {"COM9", "COM-Init-Error!", false, "COM9", "the ports are COM1 to COM8"},
  };
  for (const Case& c : cases) {
    link::Link& link = LinkOn(c.com_name);
    state_.adapter_detected = true;
    error_text_.clear();
    host_.reason.clear();
    EXPECT_EQ(link.DetectAdapter(), 1) << c.com_name;
    EXPECT_EQ(error_text_, c.text) << c.com_name;
    EXPECT_EQ(state_.port_open, c.opened) << c.com_name;
    EXPECT_EQ(state_.adapter_detected, !c.opened) << c.com_name;
    EXPECT_EQ(host_.reason.rfind(c.device, 0), 0u) << host_.reason;
    EXPECT_NE(host_.reason.find(c.reason), std::string::npos) << host_.reason;
    link.ClosePort();
  }
}

// Another program holds the device: the reason names it, as /proc tells.
TEST_F(LinkOnPty, PortInUseNamesTheProgramThatHoldsIt) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    testing::RawFd held(pty_.slave_path());
    const char done = held.get() >= 0 && ::flock(held.get(), LOCK_EX) == 0 ? 1 : 0;
    if (::write(ready[1], &done, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char done = 0;
  ASSERT_EQ(::read(ready[0], &done, 1), 1);
  ASSERT_EQ(done, 1);
  link::Link& link = LinkOn("COM3");
  EXPECT_EQ(link.OpenPort(), 1);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(error_text_, "COM-Init-Error!");
  EXPECT_NE(host_.reason.find("is in use by"), std::string::npos) << host_.reason;
  EXPECT_NE(host_.reason.find("(pid " + std::to_string(holder) + ")"), std::string::npos)
      << host_.reason;
}

TEST_F(LinkOnPty, MissingDeviceLeavesThePortClosed) {
  link::Link& link = LinkOn("COM4");
  EXPECT_EQ(link.OpenPort(), 1);
  EXPECT_FALSE(state_.port_open);
  EXPECT_EQ(state_.port, nullptr);
}

// Without modem lines every status read fails: the exchange runs to its end
// on the stale status, and the port can be closed and opened again.
TEST_F(LinkOnPty, ExchangeOnStaleStatusAndReopen) {
  link::Link& link = LinkOn("COM3");
  ASSERT_EQ(link.OpenPort(), 0);
  state_.tx_value = 0x5A;
  state_.modem_status = platform::kModemCts;
  link.ExchangeByte();
  EXPECT_EQ(state_.rx_value, 0xFF);
  state_.modem_status = 0;
  link.ExchangeByte();
  EXPECT_EQ(state_.rx_value, 0x00);
  link.ClosePort();
  EXPECT_FALSE(state_.port_open);
  EXPECT_EQ(link.OpenPort(), 0) << error_text_;
}

// A port that opened but could not be configured is closed again, so that
// the next attempt can open it.
TEST(LinkConfigurationFailure, ClosesThePortAgain) {
  struct Case {
    const char* what;
    bool sim::PortFaults::*fault;
    const char* text;
  };
  const Case cases[] = {
      {"read", &sim::PortFaults::fail_get_config, "Kann COM-Port Einstellung nicht lesen."},
      {"write", &sim::PortFaults::fail_set_config, "Kann COM-Port Einstellung nicht schreiben."},
      {"time-outs", &sim::PortFaults::fail_set_timeouts, "Kann TIMEOUTS nicht schreiben."},
  };
  for (const Case& c : cases) {
    testing::Rig rig;
    rig.OpenMainWindow();
    sim::SerialAdapter& adapter = rig.machine().serial_adapter();
    link::Link& link = rig.app().link();
    link.ClosePort();
    adapter.port_faults().*c.fault = true;
    EXPECT_EQ(link.OpenPort(), 1) << c.what;
    EXPECT_EQ(rig.app().state().shell.error_text, c.text) << c.what;
    EXPECT_FALSE(link.state().port_open) << c.what;
    EXPECT_FALSE(adapter.is_open()) << c.what;
    adapter.port_faults().*c.fault = false;
    EXPECT_EQ(link.OpenPort(), 0) << c.what;
    EXPECT_TRUE(adapter.is_open()) << c.what;
  }
}

}  // namespace
}  // namespace orv
