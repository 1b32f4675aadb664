// One open serial device on a POSIX system, through termios and the
// modem-control ioctls.
//
// Opening: read/write, no controlling terminal, as an existing device; the
// path must be a terminal. The device is held exclusively twice over:
// TIOCEXCL keeps other programs from opening it (a process with
// CAP_SYS_ADMIN is let through by the kernel), and an flock() lock keeps a
// second open of ours, or any other program that locks serial devices,
// away whoever runs it.
//
// Every line escape, line set and status read is exactly one ioctl, because
// the link counts its bit delays in port accesses.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/serial_port.h"

namespace orv::platform {

// termios read settings for the classic read time-outs. termios has no
// millisecond timers: VTIME counts tenths of a second.
struct TermiosReadTimeout {
  cc_t vmin = 0;
  cc_t vtime = 0;
  bool operator==(const TermiosReadTimeout&) const = default;
};

// The closest termios form of `timeouts`, never waiting shorter than asked:
// - a total constant > 0: VMIN 0, VTIME = the constant rounded up to whole
//   tenths (a read returns with the first byte or after that time; 5 ms
//   becomes 0.1 s);
// - only an interval > 0: VMIN 1, VTIME = the interval rounded up (wait for
//   the first byte, then end at a gap between bytes);
// - neither: VMIN 1, VTIME 0 (wait for data).
// The per-byte total multiplier has no termios counterpart and is ignored.
// VTIME is capped at 255 (25.5 s).
TermiosReadTimeout ToTermiosReadTimeout(const ReadTimeouts& timeouts);

// The termios speed constant of a baud rate, or B0 for a rate termios
// does not name.
speed_t ToTermiosSpeed(std::uint32_t baud);
// The baud rate of a termios speed constant, or 0 for an unknown one.
std::uint32_t FromTermiosSpeed(speed_t speed);

class PosixSerialPort final : public SerialPort {
 public:
  // nullptr when the device is missing, held by another user or not a
  // terminal; `*error` (if given) then says why in words a user can act on
  // (platform/posix_port_failure.h), with the system's text.
  static std::unique_ptr<PosixSerialPort> Open(const std::string& path,
                                               std::string* error = nullptr);
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  // Keeps the whole termios record as read; SetConfig starts from it.
  bool GetConfig(SerialConfig* config) override;
  // Changes only speed, character size, parity and stop bits, applies them
  // at once and checks that the device took them.
  bool SetConfig(const SerialConfig& config) override;
  bool SetReadTimeouts(const ReadTimeouts& timeouts) override;
  // DTR and RTS: TIOCMBIS / TIOCMBIC; break: TIOCSBRK / TIOCCBRK.
  bool Escape(LineEscape escape) override;
  // TIOCMGET; CTS and DSR are mapped to kModemCts and kModemDsr.
  bool GetModemStatus(std::uint32_t* status) override;
  // TIOCMSET. The other modem-control outputs keep the levels one TIOCMGET
  // found before the first SetLines.
  bool SetLines(int dtr, int rts) override;
  std::string Driver() const override { return driver_; }

  // What Driver() reports, found by whoever opened the device.
  void set_driver(std::string driver) { driver_ = std::move(driver); }

  std::string Device() const override { return path_; }
  std::string Failure() const override { return failure_; }
  // After ENODEV, EIO or ENXIO: what the kernel gives a tty whose USB device
  // went away (or whose hardware stopped answering).
  bool Gone() const override { return gone_; }

  int fd() const { return fd_; }

 private:
  PosixSerialPort(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  // Keep why a call failed, from errno; return false.
  bool Failed(const char* what);
  // True (and gone_ set, with its reason) when errno says the device is gone.
  bool DeviceGone();
  bool LinesFailed();
  // The termios record SetConfig and SetReadTimeouts start from.
  bool BaseTermios(termios* tio);

  int fd_;
  std::string driver_;
  std::optional<int> other_outputs_;  // modem-control outputs besides DTR and RTS
  std::string path_;
  std::string failure_;
  bool gone_ = false;
  bool have_termios_ = false;
  termios termios_{};
};

}  // namespace orv::platform
