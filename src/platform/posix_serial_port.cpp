/*
 * Opens a terminal device for exclusive use and drives its line settings, time-outs and modem
 * lines. Open does all the checks and hands out an object only once the descriptor is locked and
 * blocking. SetConfig and SetReadTimeouts both start from the cached termios_ record and store
 * their result there, so neither undoes the other's part. System calls that fail on the open port
 * go through Failed or LinesFailed, which read errno at once, keep the reason in failure_ and mark
 * the port as gone when the error says so.
 */
#include "platform/posix_serial_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/posix_port_failure.h"

namespace orv::platform {
namespace {

constexpr std::uint32_t kMsPerVtime = 100;
constexpr std::uint32_t kMaxVtime = 255;

struct SpeedRow {
  std::uint32_t baud;
  speed_t speed;
};

constexpr std::array kSpeeds{
    SpeedRow{50, B50},       SpeedRow{75, B75},         SpeedRow{110, B110},
    SpeedRow{134, B134},     SpeedRow{150, B150},       SpeedRow{200, B200},
    SpeedRow{300, B300},     SpeedRow{600, B600},       SpeedRow{1200, B1200},
    SpeedRow{1800, B1800},   SpeedRow{2400, B2400},     SpeedRow{4800, B4800},
    SpeedRow{9600, B9600},   SpeedRow{19200, B19200},   SpeedRow{38400, B38400},
    SpeedRow{57600, B57600}, SpeedRow{115200, B115200}, SpeedRow{230400, B230400},
};

cc_t TenthsRoundedUp(std::uint32_t ms) {
  // Rounds up without adding to ms first, which could overflow: 150 ms gives 1 + 1 = 2 tenths, 100
  // ms gives 1, and 0 stays 0.
  const std::uint32_t tenths = ms / kMsPerVtime + (ms % kMsPerVtime != 0 ? 1 : 0);
  // The cap comes before the cast, as cc_t is a single byte: 30000 ms would be 300 tenths and wrap
  // to 44.
  return static_cast<cc_t>(std::min(tenths, kMaxVtime));
}

tcflag_t CharacterSize(int data_bits) {
  switch (data_bits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    case 8:
      return CS8;
    default:
      return 0;
  }
}

int DataBits(tcflag_t cflag) {
  switch (cflag & CSIZE) {
    case CS5:
      return 5;
    case CS6:
      return 6;
    case CS7:
      return 7;
    default:
      return 8;
  }
}

constexpr const char* kSettingsUnreadable = "its line settings cannot be read";
constexpr const char* kSettingsRefused =
    "it does not take the line settings (speed, data bits, parity, stop bits)";

// The control flags a SerialConfig decides.
constexpr tcflag_t kConfigFlags = CSIZE | PARENB | PARODD | CSTOPB;

void SetError(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
}

// A modem-line call that fails this way finds no modem lines at all.
bool NoModemLines(int error_number) {
  // ENOTTY and EINVAL are what a terminal without modem control, such as a pseudo-terminal,
  // answers to these ioctls.
  return error_number == ENOTTY || error_number == EINVAL;
}

// What a call on a tty gives once its device is gone: a USB-serial cable
// unplugged (ENODEV, EIO from the hung-up tty), a UART that vanished (ENXIO).
bool GoneError(int error_number) {
  return error_number == ENODEV || error_number == EIO || error_number == ENXIO;
}

}  // namespace

TermiosReadTimeout ToTermiosReadTimeout(const ReadTimeouts& timeouts) {
  // The total constant wins when both are set, and the interval is then ignored: a constant of 250
  // ms with an interval of 20 ms gives VMIN 0 and VTIME 3.
  if (timeouts.total_constant_ms > 0) return {0, TenthsRoundedUp(timeouts.total_constant_ms)};
  if (timeouts.interval_ms > 0) return {1, TenthsRoundedUp(timeouts.interval_ms)};
  return {1, 0};
}

speed_t ToTermiosSpeed(std::uint32_t baud) {
  for (const SpeedRow& row : kSpeeds) {
    if (row.baud == baud) return row.speed;
  }
  return B0;
}

std::uint32_t FromTermiosSpeed(speed_t speed) {
  for (const SpeedRow& row : kSpeeds) {
    if (row.speed == speed) return row.baud;
  }
  return 0;
}

std::unique_ptr<PosixSerialPort> PosixSerialPort::Open(const std::string& path,
                                                       std::string* error) {
  // O_NONBLOCK: a modem port without carrier would block the open itself.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Building the message may change errno, so it is saved first and restored for the caller.
    const int saved = errno;
    SetError(error, ExplainOpenFailure(path, saved));
    errno = saved;
    return nullptr;
  }
  // Every failure after the open goes through here, so the descriptor is closed and errno survives
  // the close.
  auto fail = [&](const std::string& why) {
    const int saved = errno;
    SetError(error, why);
    ::close(fd);
    errno = saved;
    return nullptr;
  };
  if (::isatty(fd) == 0) return fail(ExplainNoTerminal(path));
  // Only a lock held elsewhere refuses the port; a device that takes no
  // locks at all is held by TIOCEXCL alone.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    // Reported as EBUSY, the same error the open gives for a device that another program holds
    // with TIOCEXCL.
    errno = EBUSY;
    return fail(ExplainOpenFailure(path, EBUSY));
  }
  if (::ioctl(fd, TIOCEXCL) != 0) {
    return fail(ExplainDeviceError(path, "cannot be held for this program alone", errno));
  }
  // The flag was only for the open. Left on, reads would return at once and VMIN and VTIME would
  // have no effect.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return fail(ExplainDeviceError(path, "cannot be set to blocking", errno));
  }
  return std::unique_ptr<PosixSerialPort>(new PosixSerialPort(fd, path));
}

PosixSerialPort::~PosixSerialPort() {
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // also drops the flock
}

bool PosixSerialPort::DeviceGone() {
  // Reads errno, so it must run before any other call that could change it. Nothing clears gone_
  // again: a port once gone stays so for the life of this object.
  if (!GoneError(errno)) return false;
  gone_ = true;
  failure_ = ExplainDeviceGone(path_, errno);
  return true;
}

bool PosixSerialPort::Failed(const char* what) {
  if (!DeviceGone()) failure_ = ExplainDeviceError(path_, what, errno);
  return false;
}

bool PosixSerialPort::LinesFailed() {
  if (DeviceGone()) return false;
  const int error_number = errno;
  // Separates a device that has no modem lines from one whose lines failed for another reason,
  // since the advice to the user differs.
  failure_ = NoModemLines(error_number)
                 ? ExplainNoModemLines(path_, error_number)
                 : ExplainDeviceError(path_, "its modem lines cannot be used", error_number);
  return false;
}

bool PosixSerialPort::GetConfig(SerialConfig* config) {
  termios tio{};
  if (::tcgetattr(fd_, &tio) != 0) return Failed(kSettingsUnreadable);
  termios_ = tio;
  have_termios_ = true;
  // A speed outside the table is reported as 0, which SetConfig would turn down if it were passed
  // back.
  config->baud = FromTermiosSpeed(::cfgetospeed(&tio));
  config->data_bits = DataBits(tio.c_cflag);
  // PARODD has a meaning only while PARENB is set, so PARENB is tested first.
  config->parity = (tio.c_cflag & PARENB) == 0   ? Parity::kNone
                   : (tio.c_cflag & PARODD) != 0 ? Parity::kOdd
                                                 : Parity::kEven;
  config->stop_bits = (tio.c_cflag & CSTOPB) != 0 ? 2 : 1;
  return true;
}

bool PosixSerialPort::BaseTermios(termios* tio) {
  // Reads the device only if no record is held yet; later changes build on the last settings read
  // or applied.
  if (!have_termios_) {
    if (::tcgetattr(fd_, &termios_) != 0) return Failed(kSettingsUnreadable);
    have_termios_ = true;
  }
  *tio = termios_;
  return true;
}

bool PosixSerialPort::SetConfig(const SerialConfig& config) {
  // B0 stands for a rate the table lacks. To termios it means hanging up the line, so it must not
  // reach the device.
  const speed_t speed = ToTermiosSpeed(config.baud);
  const tcflag_t size = CharacterSize(config.data_bits);
  if (speed == B0 || size == 0 || (config.stop_bits != 1 && config.stop_bits != 2)) return false;

  termios tio{};
  if (!BaseTermios(&tio)) return false;
  // Kept for the way back, in case the device takes only some of the new settings.
  const termios before = tio;
  // The old bits go first, as the new ones are only or-ed in: without this, a change from odd
  // parity to none would leave PARENB and PARODD set.
  tio.c_cflag &= ~kConfigFlags;
  tio.c_cflag |= size;
  if (config.parity != Parity::kNone) tio.c_cflag |= PARENB;
  if (config.parity == Parity::kOdd) tio.c_cflag |= PARODD;
  if (config.stop_bits == 2) tio.c_cflag |= CSTOPB;
  if (::cfsetospeed(&tio, speed) != 0 || ::cfsetispeed(&tio, speed) != 0 ||
      ::tcsetattr(fd_, TCSANOW, &tio) != 0) {
    return Failed(kSettingsRefused);
  }

  // tcsetattr succeeds when any part of the change was made: check the rest
  // and put the old settings back if the device refused some of it.
  termios applied{};
  if (::tcgetattr(fd_, &applied) != 0 || ::cfgetospeed(&applied) != speed ||
      (applied.c_cflag & kConfigFlags) != (tio.c_cflag & kConfigFlags)) {
    ::tcsetattr(fd_, TCSANOW, &before);
    failure_ = path_ + ": " + kSettingsRefused + " (it kept other ones)";
    return false;
  }
  // Stores what the device reports, not what was asked for, so the next change starts from its
  // real state.
  termios_ = applied;
  return true;
}

bool PosixSerialPort::SetReadTimeouts(const ReadTimeouts& timeouts) {
  termios tio{};
  if (!BaseTermios(&tio)) return false;
  const TermiosReadTimeout wanted = ToTermiosReadTimeout(timeouts);
  tio.c_cc[VMIN] = wanted.vmin;
  tio.c_cc[VTIME] = wanted.vtime;
  if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return Failed("its read time-outs cannot be set");
  // Later SetConfig calls start from this record and so carry the time-outs along.
  termios_ = tio;
  return true;
}

bool PosixSerialPort::Escape(LineEscape escape) {
  int dtr = TIOCM_DTR;
  int rts = TIOCM_RTS;
  int result = -1;
  switch (escape) {
    case LineEscape::kSetDtr:
      // TIOCMBIS and TIOCMBIC touch only the bits given, so the other line keeps its level.
      result = ::ioctl(fd_, TIOCMBIS, &dtr);
      break;
    case LineEscape::kClrDtr:
      result = ::ioctl(fd_, TIOCMBIC, &dtr);
      break;
    case LineEscape::kSetRts:
      result = ::ioctl(fd_, TIOCMBIS, &rts);
      break;
    case LineEscape::kClrRts:
      result = ::ioctl(fd_, TIOCMBIC, &rts);
      break;
    case LineEscape::kSetBreak:
      result = ::ioctl(fd_, TIOCSBRK);
      break;
    case LineEscape::kClrBreak:
      result = ::ioctl(fd_, TIOCCBRK);
      break;
  }
  // LinesFailed always returns false; it is called here for the reason it records.
  return result == 0 || LinesFailed();
}

bool PosixSerialPort::SetLines(int dtr, int rts) {
  // TIOCMSET writes all outputs at once, so the others must be known. They are read a single time
  // and kept, which leaves later calls with one ioctl.
  if (!other_outputs_) {
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) != 0) return LinesFailed();
    other_outputs_ = lines & ~(TIOCM_DTR | TIOCM_RTS);  // the kernel ignores the inputs
  }
  // Both lines change in the same call. With dtr 1 and rts 0 the value is the kept outputs plus
  // TIOCM_DTR.
  int lines = *other_outputs_ | (dtr != 0 ? TIOCM_DTR : 0) | (rts != 0 ? TIOCM_RTS : 0);
  return ::ioctl(fd_, TIOCMSET, &lines) == 0 || LinesFailed();
}

bool PosixSerialPort::GetModemStatus(std::uint32_t* status) {
  int lines = 0;
  // On failure *status is left untouched, so callers must check the result before they use it.
  if (::ioctl(fd_, TIOCMGET, &lines) != 0) return LinesFailed();
  std::uint32_t mapped = 0;
  if ((lines & TIOCM_CTS) != 0) mapped |= kModemCts;
  if ((lines & TIOCM_DSR) != 0) mapped |= kModemDsr;
  *status = mapped;
  return true;
}

}  // namespace orv::platform
