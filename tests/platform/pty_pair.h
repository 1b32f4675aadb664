// A pseudo-terminal pair for the serial backend's tests: a terminal that
// is no serial port, so it takes termios settings and breaks but has no
// modem lines.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace orv::testing {

class PtyPair {
 public:
  PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (name != nullptr) slave_path_ = name;
  }
  ~PtyPair() {
    if (master_ >= 0) ::close(master_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return !slave_path_.empty(); }
  const std::string& slave_path() const { return slave_path_; }

 private:
  int master_ = -1;
  std::string slave_path_;
};

// A plain descriptor on a device that the test looks through or holds.
class RawFd {
 public:
  explicit RawFd(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
  ~RawFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawFd(const RawFd&) = delete;
  RawFd& operator=(const RawFd&) = delete;

  int get() const { return fd_; }
  termios Termios() const {
    termios tio{};
    ::tcgetattr(fd_, &tio);
    return tio;
  }

 private:
  int fd_;
};

}  // namespace orv::testing
