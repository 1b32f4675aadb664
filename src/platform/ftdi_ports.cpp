/*
 * Decides which COM names stand for FTDI chips. ParsePortDevice hands an option to the FTDI or the
 * device parser and keeps a COM name in just one of its two maps. FtdiPorts answers lookups from
 * maps of that kind and otherwise asks which chip the system shows behind the tty or port.
 */
#include "platform/ftdi_ports.h"

#include <cctype>

#include "platform/com_mapping.h"

namespace orv::platform {
namespace {

constexpr char kSerialSeparator = ':';

std::string_view DevicePart(std::string_view option) {
  const std::size_t equals = option.find('=');
  return equals == std::string_view::npos ? std::string_view{} : option.substr(equals + 1);
}

bool IsComName(std::string_view name) {
  return name.size() == 4 && std::toupper(static_cast<unsigned char>(name[0])) == 'C' &&
         std::toupper(static_cast<unsigned char>(name[1])) == 'O' &&
         std::toupper(static_cast<unsigned char>(name[2])) == 'M' && name[3] >= '1' &&
         name[3] <= '8';
}

}  // namespace

// "ftdi:" passes although its serial is empty, so that ParseFtdiMapping can give the reason;
// "ftdix" does not pass and is read as a device path.
bool NamesFtdiChip(std::string_view option) {
  const std::string_view device = DevicePart(option);
  return device == kFtdiDevice || (device.size() > kFtdiDevice.size() &&
                                   device.substr(0, kFtdiDevice.size()) == kFtdiDevice &&
                                   device[kFtdiDevice.size()] == kSerialSeparator);
}

bool ParseFtdiMapping(std::string_view option, std::map<std::string, FtdiSelector>* ports,
                      std::string* error) {
  const std::string_view name = option.substr(0, option.find('='));
  if (!IsComName(name)) {
    *error = "\"" + std::string(name) + "\" is not a port from COM1 to COM8";
    return false;
  }
  FtdiSelector selector;
  const std::string_view device = DevicePart(option);
  // Relies on NamesFtdiChip having accepted the option: longer text then has the separator right
  // after "ftdi", and the + 1 skips it, so "ftdi:A50285BI" gives "A50285BI".
  if (device.size() > kFtdiDevice.size()) {
    const std::string_view serial = device.substr(kFtdiDevice.size() + 1);
    // USB serial numbers are printable ASCII; anything else is a typing slip.
    for (char c : serial) {
      if (std::isgraph(static_cast<unsigned char>(c)) == 0) {
        *error = "the FTDI serial of " + std::string(name) + " may hold only printable characters";
        return false;
      }
    }
    if (serial.empty()) {
      *error = "the FTDI serial of " + std::string(name) + " is empty";
      return false;
    }
    selector.serial = std::string(serial);
  }
  (*ports)["COM" + std::string(1, name[3])] = selector;
  return true;
}

bool ParsePortDevice(std::string_view option, std::map<std::string, std::string>* devices,
                     std::map<std::string, FtdiSelector>* ftdi, std::string* error) {
  // Parsing into empty maps leaves the caller's maps untouched on failure and yields the
  // upper-case name to erase: after "COM1=/dev/ttyUSB0", "com1=ftdi" removes COM1 from devices and
  // adds it to ftdi.
  std::map<std::string, std::string> parsed_devices;
  std::map<std::string, FtdiSelector> parsed_ftdi;
  const bool ok = NamesFtdiChip(option) ? ParseFtdiMapping(option, &parsed_ftdi, error)
                                        : ParseComMapping(option, &parsed_devices, error);
  if (!ok) return false;
  for (auto& [name, path] : parsed_devices) {
    ftdi->erase(name);
    (*devices)[name] = std::move(path);
  }
  for (auto& [name, selector] : parsed_ftdi) {
    devices->erase(name);
    (*ftdi)[name] = std::move(selector);
  }
  return true;
}

std::optional<FtdiSelector> FtdiPorts::Find(std::string_view com_name) const {
  const std::string name(com_name);
  // A chip the user mapped wins and is found even when ttys_bit_bang_ is false. The name must
  // match the key exactly, case included.
  if (auto it = ports_.find(name); it != ports_.end()) return it->second;
  if (!ttys_bit_bang_) return std::nullopt;
  auto tty = ttys_.find(name);
  // The port's own number counts only for a name without a mapping; a mapped tty is judged by its
  // path alone.
  if (tty == ttys_.end()) return BitBangChipOfComName(name, roots_);
  return BitBangChipOfTty(tty->second, roots_);
}

}  // namespace orv::platform
