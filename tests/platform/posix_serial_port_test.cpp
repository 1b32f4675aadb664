/*
 * Drives the POSIX serial backend against a pseudo-terminal, so that termios settings, breaks,
 * exclusive opening and refusals meet the real kernel with no serial hardware. The fixture holds
 * the pty's master and maps COM3 to its slave; the port under test opens the slave, while a second
 * plain descriptor on it reads back the settings or plays another program. Where both are used,
 * the plain descriptor comes first, because an open port keeps others out. The last tests need no
 * terminal: they check how time-outs, speeds, COM names and mapping options are converted.
 */
#include "platform/posix_serial_port.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <map>
#include <string>

#include "platform/posix_serial_ports.h"
#include "platform/pty_pair.h"
#include "support/temp_dir.h"

namespace orv::platform {
namespace {

using testing::PtyPair;
using testing::RawFd;

class PosixSerialPortTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use the slave path without
  // checking it again.
  void SetUp() override { ASSERT_TRUE(pty_.ok()) << "no pseudo-terminal available"; }

  // Opens the pty slave the way the link does: by a mapped COM name.
  std::unique_ptr<SerialPort> OpenCom3() {
    // This object ends with the function, so the returned port has to work without the mapping
    // that opened it.
    PosixSerialPorts ports({{"COM3", pty_.slave_path()}});
    return ports.Open("COM3");
  }

  // Holds the master open for the whole test; closing it would hang up the slave under the port.
  // Ports are locals of the test bodies and so close first.
  PtyPair pty_;
};

TEST_F(PosixSerialPortTest, SetConfigChangesOnlySpeedSizeParityAndStopBits) {
  RawFd side(pty_.slave_path());
  ASSERT_GE(side.get(), 0);
  termios start = side.Termios();
  cfsetospeed(&start, B115200);
  cfsetispeed(&start, B115200);
  // A pty keeps 8 data bits without parity whatever it is told; the stop
  // bits and the odd-parity flag it keeps.
  start.c_cflag |= PARODD | CSTOPB | CLOCAL;
  // Settings outside SerialConfig. A port that switched the terminal to raw mode, for instance,
  // would clear IXON and fail the comparison below.
  start.c_iflag |= IXON;
  start.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  start.c_cc[VINTR] = 0x07;
  ASSERT_EQ(tcsetattr(side.get(), TCSANOW, &start), 0);
  // Read back because the baseline must be what the pty kept, not what it was asked for.
  start = side.Termios();

  auto port = OpenCom3();
  ASSERT_NE(port, nullptr);
  SerialConfig config;
  ASSERT_TRUE(port->GetConfig(&config));
  EXPECT_EQ(config.baud, 115200u);
  EXPECT_EQ(config.data_bits, 8);
  // PARODD is set but PARENB is not, and without PARENB termios has no parity at all.
  EXPECT_EQ(config.parity, Parity::kNone);
  EXPECT_EQ(config.stop_bits, 2);
  // Guards the check further down that PARODD is cleared: had the pty dropped the flag itself,
  // that check would prove nothing.
  ASSERT_NE(start.c_cflag & PARODD, 0u);

  config.baud = 9600;
  config.data_bits = 8;
  config.parity = Parity::kNone;
  config.stop_bits = 1;
  ASSERT_TRUE(port->SetConfig(config));
  ASSERT_TRUE(port->SetReadTimeouts({3, 0, 5}));

  const termios now = side.Termios();
  EXPECT_EQ(cfgetospeed(&now), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetispeed(&now), static_cast<speed_t>(B9600));
  EXPECT_EQ(now.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(now.c_cflag & (PARENB | PARODD | CSTOPB), 0u);
  // Everything else as it was read.
  EXPECT_EQ(now.c_cflag & CLOCAL, start.c_cflag & CLOCAL);
  EXPECT_EQ(now.c_iflag, start.c_iflag);
  EXPECT_EQ(now.c_oflag, start.c_oflag);
  EXPECT_EQ(now.c_lflag, start.c_lflag);
  EXPECT_EQ(now.c_cc[VINTR], 0x07);
  // The total of 5 ms becomes VMIN 0 with one tenth of a second, the smallest time-out VTIME can
  // hold.
  EXPECT_EQ(now.c_cc[VMIN], 0);
  EXPECT_EQ(now.c_cc[VTIME], 1);
}

// tcsetattr reports success when the device took any part of a change; a
// pty takes the speed of 7E1 but not its size and parity.
TEST_F(PosixSerialPortTest, ReportsAndUndoesAChangeTheDeviceTookOnlyInPart) {
  // The side descriptor comes first: the port, once open, keeps others out.
  RawFd side(pty_.slave_path());
  ASSERT_GE(side.get(), 0);
  auto port = OpenCom3();
  ASSERT_NE(port, nullptr);
  const termios before = side.Termios();
  // If the pty already ran at 1200, an undone speed change could not be told from one left in
  // place.
  ASSERT_NE(cfgetospeed(&before), static_cast<speed_t>(B1200));
  EXPECT_FALSE(port->SetConfig({1200, 7, Parity::kEven, 1}));
  const termios after = side.Termios();
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  // The same speed with 8N1 is taken, so the refusal above came from the size and parity.
  EXPECT_TRUE(port->SetConfig({1200, 8, Parity::kNone, 1}));
}

// Each bad config differs from a plain 9600 8N1 in one field, so no other field can be the cause
// of its refusal. A refused config must leave the device as it was.
TEST_F(PosixSerialPortTest, RefusesAConfigTermiosCannotExpress) {
  // The side descriptor comes first: the port, once open, keeps others out.
  RawFd side(pty_.slave_path());
  ASSERT_GE(side.get(), 0);
  auto port = OpenCom3();
  ASSERT_NE(port, nullptr);
  const termios before = side.Termios();
  for (const SerialConfig& bad :
       {SerialConfig{9601, 8, Parity::kNone, 1}, SerialConfig{9600, 9, Parity::kNone, 1},
        SerialConfig{9600, 8, Parity::kNone, 3}}) {
    EXPECT_FALSE(port->SetConfig(bad)) << bad.baud << " " << bad.data_bits << " " << bad.stop_bits;
  }
  const termios after = side.Termios();
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

// A pty is a terminal without modem lines: breaks work, DTR, RTS and the
// modem status do not, and each failure is reported, not hidden.
TEST_F(PosixSerialPortTest, LineEscapesOnAPty) {
  auto port = OpenCom3();
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(port->Escape(LineEscape::kSetBreak));
  EXPECT_TRUE(port->Escape(LineEscape::kClrBreak));
  for (LineEscape line :
       {LineEscape::kSetDtr, LineEscape::kClrDtr, LineEscape::kSetRts, LineEscape::kClrRts}) {
    // Cleared first so that an ENOTTY left by an earlier call cannot pass for this one's.
    errno = 0;
    EXPECT_FALSE(port->Escape(line)) << static_cast<int>(line);
    EXPECT_EQ(errno, ENOTTY) << static_cast<int>(line);
  }
  // A marker value: a failed status call must leave the caller's variable alone.
  std::uint32_t status = 0xDEAD;
  errno = 0;
  EXPECT_FALSE(port->GetModemStatus(&status));
  EXPECT_EQ(errno, ENOTTY);
  EXPECT_EQ(status, 0xDEADu);
}

TEST_F(PosixSerialPortTest, RefusesWhatIsNoUsableTerminal) {
  testing::TempDir dir;
  testing::WriteBytes(dir.File("regular"), "not a terminal");
  const std::map<std::string, std::string> cases = {
      {"missing", dir.File("no-such-device")},
      {"regular file", dir.File("regular")},
      {"directory", dir.path()},
  };
  for (const auto& [what, path] : cases) {
    std::string error;
    EXPECT_EQ(PosixSerialPort::Open(path, &error), nullptr) << what;
    // The message has to carry the path, since that is how a user tells which device was meant.
    EXPECT_NE(error.find(path), std::string::npos) << what << ": " << error;
    EXPECT_EQ(PosixSerialPorts::OpenDevice(path), nullptr) << what;
  }
  // A name that is no COM name opens nothing.
  PosixSerialPorts ports({{"COM3", pty_.slave_path()}});
  EXPECT_EQ(ports.Open("LPT1"), nullptr);
  EXPECT_EQ(ports.Open(""), nullptr);
}

TEST_F(PosixSerialPortTest, SecondOpenOfAHeldPortFailsUntilItIsClosed) {
  auto first = OpenCom3();
  ASSERT_NE(first, nullptr);
  // Both opens come from one process, and the second must still fail. A flock lock belongs to the
  // open file description, not to the process, so it can tell them apart.
  EXPECT_EQ(OpenCom3(), nullptr);
  first.reset();
  EXPECT_NE(OpenCom3(), nullptr);
}

TEST_F(PosixSerialPortTest, OpenedPortBlocksAgain) {
  auto port = PosixSerialPort::Open(pty_.slave_path());
  ASSERT_NE(port, nullptr);
  const int flags = fcntl(port->fd(), F_GETFL);
  ASSERT_GE(flags, 0);
  // With O_NONBLOCK set, a read may return at once whatever VMIN and VTIME say, so the read
  // time-outs depend on this flag being clear.
  EXPECT_EQ(flags & O_NONBLOCK, 0);
  EXPECT_EQ(flags & O_ACCMODE, O_RDWR);
}

TEST_F(PosixSerialPortTest, PortLockedByAnotherProgramDoesNotOpen) {
  RawFd other(pty_.slave_path());
  // A lock on a separately opened descriptor conflicts just as one from another process would;
  // LOCK_NB makes a failure show at once instead of waiting.
  ASSERT_EQ(flock(other.get(), LOCK_EX | LOCK_NB), 0);
  std::string error;
  EXPECT_EQ(PosixSerialPort::Open(pty_.slave_path(), &error), nullptr);
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
}

TEST_F(PosixSerialPortTest, OpenHoldsTheTerminalExclusivelyAndCloseLetsGo) {
  RawFd side(pty_.slave_path());
  // Neither 0 nor 1, so a result that was never written cannot pass.
  int exclusive = -1;
  auto port = OpenCom3();
  ASSERT_NE(port, nullptr);
  ASSERT_EQ(ioctl(side.get(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  port.reset();
  // The exclusive flag belongs to the terminal, not to a descriptor. This side keeps the terminal
  // alive, so the flag would outlast the port if closing did not clear it.
  ASSERT_EQ(ioctl(side.get(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
}

TEST_F(PosixSerialPortTest, TerminalHeldWithTiocexclByAnotherProgramDoesNotOpen) {
  RawFd other(pty_.slave_path());
  ASSERT_EQ(ioctl(other.get(), TIOCEXCL), 0);
  {
    // The kernel lets a process with CAP_SYS_ADMIN through TIOCEXCL; then
    // this process cannot see another program's hold at all.
    RawFd probe(pty_.slave_path());
    if (probe.get() >= 0) {
      GTEST_SKIP() << "this process may open terminals held with TIOCEXCL (CAP_SYS_ADMIN); "
                      "exclusivity among our own opens is covered by the flock tests";
    }
    // errno is still that of the probe's open, as nothing else has run since. EBUSY confirms the
    // hold works before the port is tried.
    ASSERT_EQ(errno, EBUSY);
  }
  EXPECT_EQ(OpenCom3(), nullptr);
}

TEST(TermiosReadTimeout, MapsMillisecondTimeoutsOntoTenths) {
  struct Case {
    ReadTimeouts timeouts;
    TermiosReadTimeout expected;
  };
  // Expected pairs are VMIN and VTIME, the latter in tenths of a second. 250 ms rounds up to 3;
  // 100000 ms would be 1000 tenths and stops at 255, or 25.5 s. With VMIN 1 the timer starts only
  // after the first byte, so the gap-only case waits for that byte without limit.
  const Case cases[] = {
      {{3, 0, 5}, {0, 1}},         // the link's time-outs: first byte or 0.1 s
      {{0, 0, 100}, {0, 1}},       // whole tenths stay
      {{0, 0, 101}, {0, 2}},       // rounded up, never shorter
      {{0, 7, 250}, {0, 3}},       // the per-byte multiplier has no counterpart
      {{50, 0, 0}, {1, 1}},        // only a gap between bytes
      {{0, 0, 0}, {1, 0}},         // no time-out: wait for data
      {{0, 0, 100000}, {0, 255}},  // VTIME's limit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToTermiosReadTimeout(c.timeouts), c.expected)
        << c.timeouts.interval_ms << "/" << c.timeouts.total_multiplier_ms << "/"
        << c.timeouts.total_constant_ms;
  }
}

// B0 is the answer for a rate without a termios constant: 9601 is not rounded to 9600. To termios
// itself B0 means hang up, so it must not be set as a speed.
TEST(TermiosSpeed, NamesTheStandardRatesBothWays) {
  EXPECT_EQ(ToTermiosSpeed(9600), static_cast<speed_t>(B9600));
  EXPECT_EQ(FromTermiosSpeed(B9600), 9600u);
  EXPECT_EQ(FromTermiosSpeed(ToTermiosSpeed(115200)), 115200u);
  EXPECT_EQ(ToTermiosSpeed(9601), static_cast<speed_t>(B0));
  EXPECT_EQ(ToTermiosSpeed(0), static_cast<speed_t>(B0));
}

// COMn becomes ttyS(n-1) for n from 1 to 8, and other names give an empty path. A mapping replaces
// the default of its own name only: COM2 keeps ttyS1 while COM1 is mapped.
TEST(PosixSerialPorts, ComNamesMapToTtySUnlessMapped) {
  PosixSerialPorts defaults;
  EXPECT_EQ(defaults.DevicePath("COM1"), "/dev/ttyS0");
  EXPECT_EQ(defaults.DevicePath("COM8"), "/dev/ttyS7");
  EXPECT_EQ(defaults.DevicePath("COM9"), "");
  EXPECT_EQ(defaults.DevicePath("COM0"), "");
  EXPECT_EQ(defaults.DevicePath("0378"), "");

  PosixSerialPorts mapped(std::map<std::string, std::string>{{"COM1", "/dev/ttyUSB0"}});
  EXPECT_EQ(mapped.DevicePath("COM1"), "/dev/ttyUSB0");
  EXPECT_EQ(mapped.DevicePath("COM2"), "/dev/ttyS1");
}

// The name is stored in upper case and the option is split at its first equals sign, so
// "Com2=/dev/odd=name" gives COM2 the path "/dev/odd=name". A later option for the same name wins.
TEST(ParseComMapping, AcceptsComOneToEightWithAnAbsolutePath) {
  std::map<std::string, std::string> devices;
  std::string error;
  EXPECT_TRUE(ParseComMapping("COM1=/dev/ttyUSB0", &devices, &error)) << error;
  EXPECT_TRUE(
      ParseComMapping("com8=/dev/serial/by-id/usb-Adapter_0001-if00-port0", &devices, &error))
      << error;
  EXPECT_TRUE(ParseComMapping("Com2=/dev/odd=name", &devices, &error)) << error;
  EXPECT_TRUE(ParseComMapping("COM1=/dev/ttyACM0", &devices, &error)) << error;  // replaces
  const std::map<std::string, std::string> expected = {
      {"COM1", "/dev/ttyACM0"},
      {"COM2", "/dev/odd=name"},
      {"COM8", "/dev/serial/by-id/usb-Adapter_0001-if00-port0"},
  };
  EXPECT_EQ(devices, expected);
}

TEST(ParseComMapping, RejectsMalformedOptionsAndKeepsTheMap) {
  const char* const bad[] = {
      "COM1",         "COM1=",        "=/dev/ttyUSB0", "COM0=/dev/ttyUSB0",
      "COM9=/dev/x",  "COM10=/dev/x", "COM=/dev/x",    "LPT1=/dev/parport0",
      "COM1=ttyUSB0", "COM1=./ttyS0", "COMX=/dev/x",   " COM1=/dev/x",
  };
  for (const char* option : bad) {
    // COM4 appears in none of the bad options, so an entry added by mistake would raise the size
    // to 2.
    std::map<std::string, std::string> devices = {{"COM4", "/dev/ttyUSB4"}};
    std::string error;
    EXPECT_FALSE(ParseComMapping(option, &devices, &error)) << option;
    EXPECT_FALSE(error.empty()) << option;
    EXPECT_EQ(devices.size(), 1u) << option;
  }
}

}  // namespace
}  // namespace orv::platform
