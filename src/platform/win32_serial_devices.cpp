// The serial devices of a Windows machine: the present devices of the
// Ports class as SetupAPI lists them, read without opening any, each named
// by its COM name. COM1..COM8 open the ports of those names unless the user
// maps them to another.
#include <windows.h>
// After windows.h, which it needs.
#include <setupapi.h>

#include <algorithm>
#include <memory>

#include "platform/serial_devices.h"
#include "platform/win32_wide_text.h"

namespace orv::platform {
namespace {

// The Ports (COM & LPT ports) device setup class.
constexpr GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
constexpr int kMenuPorts = 8;

// Lets a unique_ptr own the HDEVINFO, itself a plain void pointer, so the device list is destroyed
// on every way out of the function that asked for it.
struct DeviceSetDeleter {
  void operator()(void* set) const { SetupDiDestroyDeviceInfoList(set); }
};

// A registry property as the strings it holds (one, or a REG_MULTI_SZ list).
std::vector<std::string> Property(HDEVINFO set, SP_DEVINFO_DATA* info, DWORD property) {
  DWORD type = 0;
  DWORD size = 0;
  // Called without a buffer only to learn the size in bytes. The call's own result says nothing
  // useful here; a size still at zero means there is no such property.
  SetupDiGetDeviceRegistryPropertyW(set, info, property, &type, nullptr, 0, &size);
  if (size == 0) return {};
  // The size is in bytes and a wchar_t takes two: 10 bytes give 5 characters plus one spare. The
  // spare stays zero and ends the text even when the registry data came without a terminator.
  std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
  if (!SetupDiGetDeviceRegistryPropertyW(set, info, property, &type,
                                         reinterpret_cast<BYTE*>(buffer.data()), size, nullptr)) {
    return {};
  }
  std::vector<std::string> strings;
  // A list such as "A\0B\0\0" is walked from 0 to the zero at 1, then from 2 to the zero at 3; the
  // empty string at 4 ends it.
  for (std::size_t at = 0; at < buffer.size() && buffer[at] != L'\0';) {
    const std::size_t end = buffer.find(L'\0', at);
    strings.push_back(Narrow(std::wstring_view(buffer).substr(at, end - at)));
    // Only a list goes on after the first terminator; in a plain string, what follows it does not
    // belong to the value.
    if (type != REG_MULTI_SZ) break;
    at = end + 1;
  }
  return strings;
}

std::string FirstOf(const std::vector<std::string>& strings) {
  return strings.empty() ? std::string() : strings.front();
}

// Asks for the length first, as Property does, but this call counts characters, not bytes.
std::string InstanceId(HDEVINFO set, SP_DEVINFO_DATA* info) {
  DWORD size = 0;
  SetupDiGetDeviceInstanceIdW(set, info, nullptr, 0, &size);
  if (size == 0) return {};
  std::wstring id(size, L'\0');
  if (!SetupDiGetDeviceInstanceIdW(set, info, id.data(), size, nullptr)) return {};
  // The length includes the terminator, which must not become part of the text.
  id.resize(id.find(L'\0'));
  return Narrow(id);
}

// The PortName value of the device's hardware key: "COM12".
std::string PortName(HDEVINFO set, SP_DEVINFO_DATA* info) {
  HKEY key = SetupDiOpenDevRegKey(set, info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
  if (key == INVALID_HANDLE_VALUE) return {};
  wchar_t name[64] = {};
  // Leaves the last character out of reach, so the zeroed array stays terminated: 126 of 128
  // bytes, 63 characters. A longer name makes the query fail and gives an empty string.
  DWORD size = sizeof(name) - sizeof(wchar_t);
  DWORD type = 0;
  const LONG result =
      RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return {};
  return Narrow(name);
}

// A device with an unreadable property is still listed, with that field empty; the callers decide
// what to drop.
std::vector<PortsClassEntry> SetupApiPortsClass() {
  std::vector<PortsClassEntry> entries;
  HDEVINFO set = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return entries;
  const std::unique_ptr<void, DeviceSetDeleter> owned(set);
  SP_DEVINFO_DATA info{};
  // SetupAPI refuses the structure unless its size is set before the first call.
  info.cbSize = sizeof(info);
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &info); ++index) {
    PortsClassEntry entry;
    entry.port_name = PortName(set, &info);
    entry.friendly_name = FirstOf(Property(set, &info, SPDRP_FRIENDLYNAME));
    entry.hardware_ids = Property(set, &info, SPDRP_HARDWAREID);
    entry.service = FirstOf(Property(set, &info, SPDRP_SERVICE));
    entry.instance_id = InstanceId(set, &info);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Skips the three letters of "COM", so "COM12" gives 12. std::stoi throws when no digits follow.
int ComNumber(const std::string& com_name) {
  return std::stoi(com_name.substr(3));
}

}  // namespace

// Printer ports share the class; only COM ports are listed, by number.
std::vector<SerialDevice> ListSerialDevices(const SysfsRoots& roots) {
  std::vector<SerialDevice> devices;
  for (const PortsClassEntry& entry :
       roots.ports_class ? roots.ports_class() : SetupApiPortsClass()) {
    if (ComNameOfDevice(entry.port_name).empty()) continue;
    devices.push_back(DescribePortsClassEntry(entry));
  }
  // Compared as numbers, since as text COM10 would come before COM2.
  std::sort(devices.begin(), devices.end(), [](const SerialDevice& a, const SerialDevice& b) {
    return ComNumber(a.name) < ComNumber(b.name);
  });
  return devices;
}

// Lists the ports anew on each call, so the answer follows what is plugged in now, at the cost of
// a full enumeration.
std::optional<SerialDevice> DescribeSerialDevice(const std::string& path, const SysfsRoots& roots) {
  const std::string com_name = ComNameOfDevice(path);
  if (com_name.empty()) return std::nullopt;
  for (SerialDevice& device : ListSerialDevices(roots)) {
    if (device.name == com_name) return std::move(device);
  }
  return std::nullopt;
}

// Works on the name alone, without a listing, so the port need not be present.
std::string DeviceNameOf(const std::string& path, const SysfsRoots&) {
  return ComNameOfDevice(path);
}

// Tests which port each menu name would open. With COM1 mapped to COM12, the device COM12 gets
// "COM1", while the device COM1 gets no name unless another one is mapped to it.
std::vector<std::string> ComNamesOf(const SerialDevice& device,
                                    const std::map<std::string, std::string>& devices,
                                    const SysfsRoots&) {
  std::vector<std::string> names;
  for (int n = 1; n <= kMenuPorts; ++n) {
    const std::string name = "COM" + std::to_string(n);
    const auto mapped = devices.find(name);
    const std::string opens = mapped == devices.end() ? name : ComNameOfDevice(mapped->second);
    if (opens == device.name) names.push_back(name);
  }
  return names;
}

}  // namespace orv::platform
