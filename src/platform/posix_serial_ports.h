// The real serial ports on a POSIX system. COM1..COM8 name /dev/ttyS0..7
// unless the user maps a COM name to another device (a USB adapter, a
// /dev/serial/by-id link).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com_mapping.h"
#include "platform/port_mapping_hint.h"
#include "platform/serial_devices.h"
#include "platform/serial_port.h"

namespace orv::platform {

class PosixSerialPorts final : public SerialPorts {
 public:
  // `devices` maps COM names to device paths, over the defaults. An opened
  // port reports its kernel driver as sysfs below `roots` names it.
  // A device that is not there is explained with `hint`, how this program
  // maps a COM name to another device.
  explicit PosixSerialPorts(std::map<std::string, std::string> devices = {}, SysfsRoots roots = {},
                            PortMappingHint hint = {});

  // The device a COM name opens, or "" for a name that is no COM name.
  std::string DevicePath(std::string_view com_name) const;
  std::unique_ptr<SerialPort> Open(std::string_view com_name) override;
  std::string OpenFailure() const override { return open_failure_; }

  // Opens a device path directly (what Open does after the mapping); `*why`
  // (if given) says why it did not open.
  static std::unique_ptr<SerialPort> OpenDevice(const std::string& path,
                                                std::string* why = nullptr);

 private:
  std::map<std::string, std::string> devices_;
  SysfsRoots roots_;
  PortMappingHint hint_;
  std::string open_failure_;
};

}  // namespace orv::platform
