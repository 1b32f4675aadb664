/*
 * Resolves COM names to device paths and opens them as PosixSerialPort objects. The user's
 * mappings are asked first, then the standard names; Open adds the driver's name to a port it
 * opened, or leaves the reason in open_failure_ when it could not.
 */
#include "platform/posix_serial_ports.h"

#include <filesystem>
#include <system_error>

#include "platform/posix_serial_port.h"
#include "platform/utf8_path.h"

namespace orv::platform {

PosixSerialPorts::PosixSerialPorts(std::map<std::string, std::string> devices, SysfsRoots roots,
                                   PortMappingHint hint)
    : devices_(std::move(devices)), roots_(std::move(roots)), hint_(std::move(hint)) {}

std::string PosixSerialPorts::DevicePath(std::string_view com_name) const {
  auto it = devices_.find(std::string(com_name));
  if (it != devices_.end()) return it->second;
  // Without a mapping, only COM1 to COM8 have a device. COM numbers start at 1 and ttyS numbers at
  // 0, so COM1 becomes /dev/ttyS0 and COM8 becomes /dev/ttyS7.
  if (com_name.size() == 4 && com_name.substr(0, 3) == "COM" && com_name[3] >= '1' &&
      com_name[3] <= '8') {
    return "/dev/ttyS" + std::string(1, static_cast<char>(com_name[3] - 1));
  }
  return {};
}

std::unique_ptr<SerialPort> PosixSerialPorts::Open(std::string_view com_name) {
  open_failure_.clear();
  const std::string path = DevicePath(com_name);
  if (path.empty()) {
    open_failure_ = std::string(com_name) + " names no device: the ports are COM1 to COM8.";
    return nullptr;
  }
  auto port = PosixSerialPort::Open(path, &open_failure_);
  std::error_code error;
  // The mapping advice is added only when the path is absent; a busy or forbidden device already
  // has its full reason from PosixSerialPort::Open.
  if (!port && !std::filesystem::exists(Utf8Path(path), error)) {
    const bool mapped = devices_.count(std::string(com_name)) != 0;
    open_failure_ += " " + ExplainMissingDevice(path, std::string(com_name), mapped, hint_,
                                                "a /dev/ttyUSB or /dev/ttyACM device");
  }
  if (port) {
    const std::optional<SerialDevice> device = DescribeSerialDevice(path, roots_);
    port->set_driver(device ? device->driver : std::string());
  }
  return port;
}

std::unique_ptr<SerialPort> PosixSerialPorts::OpenDevice(const std::string& path,
                                                         std::string* why) {
  // Takes the path as given: no name look-up, no driver set, and the reason goes to why, not
  // open_failure_.
  return PosixSerialPort::Open(path, why);
}

}  // namespace orv::platform
