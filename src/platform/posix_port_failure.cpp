/*
 * Turns an errno value and a device path into a message that says what to do next.
 * ExplainOpenFailure picks the wording by error number and looks further where that helps: at the
 * device's group for a permission error, at the descriptors under /proc for a busy port. Those
 * look-ups make system calls of their own, so the functions that do them hold a KeepErrno and the
 * caller finds errno unchanged.
 */
#include "platform/posix_port_failure.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace orv::platform {
namespace {

// The explanations look at the device and /proc; the caller's errno stays.
class KeepErrno {
 public:
  // Construct this before the first system call of a function; the destructor puts the value back
  // on every return path.
  KeepErrno() : saved_(errno) {}
  ~KeepErrno() { errno = saved_; }
  KeepErrno(const KeepErrno&) = delete;
  KeepErrno& operator=(const KeepErrno&) = delete;

 private:
  int saved_;
};

std::string SystemSays(int error_number) {
  return std::string(" (the system says: ") + std::strerror(error_number) + ")";
}

// The group that owns the device, which a user joins to open it.
std::string OwningGroup(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  // A group id without an entry in the group database gives a null pointer; the empty name then
  // leads the caller to its default.
  const group* owner = ::getgrgid(info.st_gid);
  return owner != nullptr ? owner->gr_name : std::string();
}

std::string ProcessName(const std::filesystem::path& process) {
  std::ifstream comm(process / "comm");
  std::string name;
  std::getline(comm, name);
  // The process may have ended since its directory was listed, which leaves the name empty.
  return name.empty() ? "a program" : name;
}

}  // namespace

std::string DeviceHolders(const std::string& path, const std::string& proc_root) {
  const KeepErrno keep;
  std::error_code error;
  // The links under /proc name the real device file, so a path that is itself a symbolic link has
  // to be resolved before the comparison. A path that cannot be resolved has no holders to report.
  const std::filesystem::path device = std::filesystem::canonical(path, error);
  if (error) return {};
  std::string holders;
  const pid_t self = ::getpid();
  for (const auto& process : std::filesystem::directory_iterator(proc_root, error)) {
    const std::string pid = process.path().filename().string();
    // Only directories with an all-digit name are processes; entries such as "self" or "meminfo"
    // are skipped.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (pid == std::to_string(self)) continue;
    std::error_code fd_error;
    // For a process whose descriptors may not be read, fd_error is set and the loop has nothing to
    // visit; the search goes on with the next process.
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fd_error)) {
      std::error_code link_error;
      // A descriptor closed in the meantime gives an empty path, which differs from the device.
      if (std::filesystem::read_symlink(fd.path(), link_error) != device) continue;
      if (!holders.empty()) holders += ", ";
      holders += ProcessName(process.path()) + " (pid " + pid + ")";
      // One match is enough: a process with several descriptors on the device is listed once.
      break;
    }
  }
  return holders;
}

std::string ExplainOpenFailure(const std::string& path, int error_number) {
  const KeepErrno keep;
  switch (error_number) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return path + " does not exist: is the cable plugged in?" + SystemSays(error_number);
    case EIO:
      return path +
             ": no serial port answers at this device; this computer may have no "
             "such port." +
             SystemSays(error_number);
    case EACCES:
    case EPERM: {
      // Serial ports belong to a group their users join; "dialout" on Debian.
      std::string group = OwningGroup(path);
      // A device owned by the group root, or by one without a name, gives no group worth joining,
      // so the message falls back to "dialout".
      if (group.empty() || group == "root") group = "dialout";
      return path + ": permission denied. Your user must be in the group " + group +
             " to open it: sudo adduser $USER " + group + ", then log out and in again." +
             SystemSays(error_number);
    }
    case EBUSY:
    // PosixSerialPort::Open also passes EBUSY when another open holds the flock, so both kinds of
    // refusal read the same.
    case EWOULDBLOCK: {
      const std::string holders = DeviceHolders(path);
      return path + " is in use by " +
             (holders.empty() ? std::string("another program (which one, /proc does not tell)")
                              : holders) +
             ": end it or choose another port.";
    }
    case ENOTDIR:
    case EISDIR:
      return ExplainNoTerminal(path);
    default:
      return path + " cannot be opened" + SystemSays(error_number);
  }
}

std::string ExplainNoTerminal(const std::string& path) {
  return path +
         " is not a serial port (not even a terminal device): choose a serial device "
         "such as /dev/ttyS0, /dev/ttyUSB0 or /dev/ttyACM0.";
}

std::string ExplainNoModemLines(const std::string& path, int error_number) {
  return path +
         " is not a serial port with modem lines: the adapter needs DTR, RTS, CTS "
         "and DSR, which this device does not have." +
         SystemSays(error_number);
}

std::string ExplainDeviceGone(const std::string& path, int error_number) {
  return path +
         " is gone: the cable was unplugged or lost its power. Plug it in again; the next "
         "command opens the port again." +
         SystemSays(error_number);
}

std::string ExplainDeviceError(const std::string& path, const std::string& what, int error_number) {
  return path + ": " + what + SystemSays(error_number);
}

}  // namespace orv::platform
