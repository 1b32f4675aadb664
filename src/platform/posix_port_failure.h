// Why a serial device did not open or did not act as a serial port, in
// words a user can act on: the device path, what the system said, and what
// to do about it.
#pragma once

#include <string>

namespace orv::platform {

// The open of `path` failed with `error_number` (errno). Names the missing
// device, the group to join on a permission error, and the programs that
// hold a busy device where /proc tells.
std::string ExplainOpenFailure(const std::string& path, int error_number);
// `path` opened but is no terminal.
std::string ExplainNoTerminal(const std::string& path);
// `path` is a terminal without modem lines: the modem-status read failed
// with `error_number`.
std::string ExplainNoModemLines(const std::string& path, int error_number);
// A call on the open `path` failed with `error_number` because the device
// is gone (ENODEV, EIO, ENXIO).
std::string ExplainDeviceGone(const std::string& path, int error_number);
// A configuration call on `path` failed with `error_number`.
std::string ExplainDeviceError(const std::string& path, const std::string& what, int error_number);

// The programs that have `path` open, as "name (pid N)", found through
// /proc/*/fd under `proc_root`; only processes whose descriptors this user
// may read are seen.
std::string DeviceHolders(const std::string& path, const std::string& proc_root = "/proc");

}  // namespace orv::platform
