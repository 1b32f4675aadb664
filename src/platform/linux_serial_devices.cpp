// The serial devices from Linux sysfs.
#include "platform/serial_devices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/posix_serial_ports.h"

namespace orv::platform {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinks = 8;
constexpr std::string_view kDevPrefix = "/dev/";
constexpr std::string_view kUartTypeUnknown = "0";
constexpr int kComPorts = 8;

// A path written for the real machine, moved below the roots.
fs::path Rooted(const fs::path& path, const SysfsRoots& roots) {
  const std::string text = path.string();
  if (text.rfind(kDevPrefix, 0) == 0) return fs::path(roots.dev) / text.substr(kDevPrefix.size());
  return path;
}

// Follows the links of a path's last part (sysfs links are relative).
fs::path Followed(fs::path path, const SysfsRoots& roots) {
  std::error_code error;
  for (int i = 0; i < kMaxLinks && fs::is_symlink(path, error); ++i) {
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? Rooted(target, roots)
                                : (path.parent_path() / target).lexically_normal();
  }
  return path;
}

// The last part of a link's target: the name of a driver or bus.
std::string LinkName(const fs::path& link) {
  std::error_code error;
  const fs::path target = fs::read_symlink(link, error);
  return error ? std::string() : target.filename().string();
}

// An attribute's first line, or nullopt when there is none.
std::optional<std::string> Attribute(const fs::path& dir, const char* name) {
  std::ifstream in(dir / name);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

std::optional<std::uint16_t> HexAttribute(const fs::path& dir, const char* name) {
  const std::optional<std::string> text = Attribute(dir, name);
  if (!text || text->empty()) return std::nullopt;
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value, 16);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

// "ttyS10" after "ttyS9": the name's letters, then its number.
std::tuple<std::string, unsigned long, std::string> NameOrder(const std::string& name) {
  std::size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  unsigned long number = 0;
  std::from_chars(name.data() + digits, name.data() + name.size(), number);
  return {name.substr(0, digits), number, name};
}

void DescribeUsb(const fs::path& usb_device, SerialDevice* device) {
  device->kind = SerialDeviceKind::kUsbSerial;
  device->vendor_id = HexAttribute(usb_device, "idVendor").value_or(0);
  device->product_id = HexAttribute(usb_device, "idProduct").value_or(0);
  device->serial_number = Attribute(usb_device, "serial").value_or("");
  device->manufacturer = Attribute(usb_device, "manufacturer").value_or("");
  device->product = Attribute(usb_device, "product").value_or("");
  device->can_bit_bang =
      CanBitBang(device->vendor_id, device->product_id, HexAttribute(usb_device, "bcdDevice"));
}

// The device /sys/class/tty/NAME stands for, without its by-id link.
std::optional<SerialDevice> DescribeTty(const std::string& name, const SysfsRoots& roots) {
  const fs::path tty = Followed(fs::path(roots.sys) / "class/tty" / name, roots);
  std::error_code error;
  if (!fs::exists(tty / "device", error)) return std::nullopt;  // a virtual terminal
  const fs::path port = Followed(tty / "device", roots);
  SerialDevice device;
  device.name = name;
  device.path = (fs::path(roots.dev) / name).string();
  device.driver = LinkName(port / "driver");
  const std::string bus = LinkName(port / "subsystem");
  if (bus == "usb-serial") {
    DescribeUsb(port.parent_path().parent_path(), &device);  // port, interface, device
    return device;
  }
  if (bus == "usb") {
    DescribeUsb(port.parent_path(), &device);  // ttyACM: the interface itself
    return device;
  }
  const std::optional<std::string> type = Attribute(tty, "type");
  if (!type || *type == kUartTypeUnknown) return std::nullopt;
  device.io_port = Attribute(tty, "port").value_or("");
  const std::string irq = Attribute(tty, "irq").value_or("");
  if (std::from_chars(irq.data(), irq.data() + irq.size(), device.irq).ec != std::errc()) {
    device.irq = -1;
  }
  return device;
}

// The kernel's log as far as this user may read it; "" when not at all.
// /dev/kmsg gives one record a read, and EAGAIN at its end.
std::string KernelLog(const SysfsRoots& roots) {
  const int fd = ::open(roots.kmsg.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string log;
  char record[8192];
  for (;;) {
    const ssize_t got = ::read(fd, record, sizeof record);
    if (got > 0) {
      log.append(record, static_cast<std::size_t>(got));
      if (log.back() != '\n') log.push_back('\n');
    } else if (got < 0 && errno == EPIPE) {
      continue;  // records were overwritten while reading: go on
    } else {
      break;
    }
  }
  ::close(fd);
  return log;
}

// What the usb-serial core logs as a tty comes and goes.
constexpr std::string_view kAttached = "converter now attached to ";
constexpr std::string_view kDisconnected = "converter now disconnected from ";

// True when `line` ends with `name` (so "ttyUSB1" does not take "ttyUSB10").
bool EndsWithName(const std::string& line, std::string_view text, const std::string& name) {
  const std::size_t at = line.find(std::string(text) + name);
  return at != std::string::npos && at + text.size() + name.size() == line.size();
}

// The ttys whose CH34x chip the kernel says cannot hold a break, since it
// was last attached: the ch341 driver logs "ttyUSBn: break control not
// supported, using simulated break" as it probes the port, before "...
// converter now attached to ttyUSBn".
std::set<std::string> TtysThatFakeBreak(const SysfsRoots& roots) {
  std::set<std::string> pending;
  std::set<std::string> faking;
  std::istringstream log(KernelLog(roots));
  for (std::string line; std::getline(log, line);) {
    const std::size_t quirk = line.find(": break control not supported");
    if (quirk != std::string::npos) {
      const std::size_t space = line.rfind(' ', quirk);
      pending.insert(line.substr(space == std::string::npos ? 0 : space + 1,
                                 quirk - (space == std::string::npos ? 0 : space + 1)));
      continue;
    }
    for (auto name = pending.begin(); name != pending.end();) {
      if (EndsWithName(line, kAttached, *name)) {
        faking.insert(*name);
        name = pending.erase(name);
      } else {
        ++name;
      }
    }
    const std::size_t gone = line.find(kDisconnected);
    if (gone != std::string::npos) faking.erase(line.substr(gone + kDisconnected.size()));
  }
  return faking;
}

// Device names and the /dev/serial/by-id links to them.
std::map<std::string, std::string> ByIdLinks(const SysfsRoots& roots) {
  std::map<std::string, std::string> links;
  std::error_code error;
  const fs::path dir = fs::path(roots.dev) / "serial/by-id";
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = DeviceNameOf(it->path().string(), roots);
    if (!name.empty()) links.emplace(name, it->path().string());
  }
  return links;
}

}  // namespace

std::string DeviceNameOf(const std::string& path, const SysfsRoots& roots) {
  const fs::path device = Followed(Rooted(path, roots), roots);
  if (device.parent_path() != fs::path(roots.dev).lexically_normal()) return {};
  return device.filename().string();
}

std::vector<SerialDevice> ListSerialDevices(const SysfsRoots& roots) {
  std::vector<std::string> names;
  std::error_code error;
  const fs::path dir = fs::path(roots.sys) / "class/tty";
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NameOrder(a) < NameOrder(b); });
  const std::map<std::string, std::string> by_id = ByIdLinks(roots);
  const std::set<std::string> faking = TtysThatFakeBreak(roots);
  std::vector<SerialDevice> devices;
  for (const std::string& name : names) {
    std::optional<SerialDevice> device = DescribeTty(name, roots);
    if (!device) continue;
    if (auto link = by_id.find(name); link != by_id.end()) device->by_id = link->second;
    device->fakes_break = faking.contains(name);
    devices.push_back(std::move(*device));
  }
  return devices;
}

std::optional<SerialDevice> DescribeSerialDevice(const std::string& path, const SysfsRoots& roots) {
  const std::string name = DeviceNameOf(path, roots);
  if (name.empty()) return std::nullopt;
  std::optional<SerialDevice> device = DescribeTty(name, roots);
  if (device) {
    const std::map<std::string, std::string> by_id = ByIdLinks(roots);
    if (auto link = by_id.find(name); link != by_id.end()) device->by_id = link->second;
  }
  return device;
}

std::vector<std::string> ComNamesOf(const SerialDevice& device,
                                    const std::map<std::string, std::string>& devices,
                                    const SysfsRoots& roots) {
  const PosixSerialPorts ports(devices);
  std::vector<std::string> names;
  for (int n = 1; n <= kComPorts; ++n) {
    const std::string com_name = "COM" + std::to_string(n);
    if (DeviceNameOf(ports.DevicePath(com_name), roots) == device.name) names.push_back(com_name);
  }
  return names;
}

}  // namespace orv::platform
