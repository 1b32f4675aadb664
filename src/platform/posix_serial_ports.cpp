#include "platform/posix_serial_ports.h"

#include <cctype>
#include <initializer_list>

#include "platform/posix_serial_port.h"

namespace orv::platform {
namespace {

constexpr std::string_view kComPrefix = "COM";

bool IsComPrefix(std::string_view text) {
  if (text.size() < kComPrefix.size()) return false;
  for (std::size_t i = 0; i < kComPrefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != kComPrefix[i]) return false;
  }
  return true;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) on literal + string.
std::string Message(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

}  // namespace

bool ParseComMapping(std::string_view option, std::map<std::string, std::string>* devices,
                     std::string* error) {
  const std::size_t equals = option.find('=');
  if (equals == std::string_view::npos) {
    *error = Message({"expected COMn=/dev/path, got \"", option, "\""});
    return false;
  }
  const std::string_view name = option.substr(0, equals);
  const std::string_view path = option.substr(equals + 1);
  if (name.size() != kComPrefix.size() + 1 || !IsComPrefix(name) || name.back() < '1' ||
      name.back() > '8') {
    *error = Message({"\"", name, "\" is not a port from COM1 to COM8"});
    return false;
  }
  if (path.empty() || path.front() != '/') {
    *error = Message({"the device of ", name, " must be an absolute path"});
    return false;
  }
  if (path.find('\0') != std::string_view::npos) {
    *error = Message({"the device of ", name, " contains a NUL character"});
    return false;
  }
  (*devices)[std::string(kComPrefix) + name.back()] = std::string(path);
  return true;
}

PosixSerialPorts::PosixSerialPorts(std::map<std::string, std::string> devices)
    : devices_(std::move(devices)) {}

std::string PosixSerialPorts::DevicePath(std::string_view com_name) const {
  auto it = devices_.find(std::string(com_name));
  if (it != devices_.end()) return it->second;
  if (com_name.size() == 4 && com_name.substr(0, 3) == "COM" && com_name[3] >= '1' &&
      com_name[3] <= '8') {
    return "/dev/ttyS" + std::string(1, static_cast<char>(com_name[3] - 1));
  }
  return {};
}

std::unique_ptr<SerialPort> PosixSerialPorts::Open(std::string_view com_name) {
  const std::string path = DevicePath(com_name);
  if (path.empty()) return nullptr;
  return OpenDevice(path);
}

std::unique_ptr<SerialPort> PosixSerialPorts::OpenDevice(const std::string& path) {
  return PosixSerialPort::Open(path);
}

}  // namespace orv::platform
