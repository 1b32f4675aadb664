/*
 * Turns the text properties of a Windows serial port into a SerialDevice, and normalizes COM
 * names. The hardware ids decide first whether the port is a USB device; the vendor found there
 * then picks how the instance id is read for a serial number, since FTDI's bus driver lays it out
 * differently from plain USB. Text that does not fit an expected form gives an empty result
 * instead of an error, and the next source or a default takes over.
 */
#include "platform/ports_class.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "platform/serial_devices.h"

namespace orv::platform {
namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";
constexpr std::string_view kComPrefix = "COM";
constexpr std::string_view kVendorKey = "VID_";
constexpr std::string_view kProductKey = "PID_";
constexpr std::string_view kFtdiBus = "FTDIBUS\\";
constexpr std::string_view kUsbBus = "USB\\";
constexpr std::uint16_t kFtdiVendor = 0x0403;
constexpr int kHexDigits = 4;
constexpr int kHexBase = 16;
// The highest COM number Windows gives.
constexpr int kHighestComNumber = 256;

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The four hex digits after `key` in an id ("VID_1A86&..."), or nullopt.
std::optional<std::uint16_t> HexAfter(const std::string& id, std::string_view key) {
  const std::size_t at = id.find(key);
  // The length test comes before any digit is read, so an id that ends inside the four digits is
  // turned down and the pointers below stay within the string.
  if (at == std::string::npos || id.size() < at + key.size() + kHexDigits) return std::nullopt;
  const char* first = id.data() + at + key.size();
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(first, first + kHexDigits, value, kHexBase);
  // from_chars stops at the first character that is no hex digit: "12G4" would give 0x12 without
  // an error, so the end is checked too.
  if (error != std::errc() || end != first + kHexDigits) return std::nullopt;
  return value;
}

bool StartsWith(const std::string& id, std::string_view prefix) {
  // Only the front of the id is folded to upper case; prefix must be upper case already. An id
  // shorter than the prefix compares unequal.
  return Upper(std::string_view(id).substr(0, prefix.size())) == prefix;
}

// "FTDIBUS\VID_0403+PID_6001+A50285BIA\0000": the third field, without the
// port letter FTDI's bus driver appends.
std::string FtdiSerialOf(const std::string& instance_id) {
  if (!StartsWith(instance_id, kFtdiBus)) return {};
  const std::size_t first_plus = instance_id.find('+');
  if (first_plus == std::string::npos) return {};
  const std::size_t second_plus = instance_id.find('+', first_plus + 1);
  if (second_plus == std::string::npos) return {};
  const std::size_t end = instance_id.find('\\', second_plus);
  // Without a closing backslash, end is npos and the count comes out huge; substr then cuts it at
  // the end of the string.
  std::string serial = instance_id.substr(second_plus + 1, end - second_plus - 1);
  // A field of one character would be empty without its port letter, and one that ends in a digit
  // carries no letter. "A50285BIA" passes and becomes "A50285BI".
  if (serial.size() < 2 || std::isalpha(static_cast<unsigned char>(serial.back())) == 0) return {};
  serial.pop_back();
  return serial;
}

// "USB\VID_0403&PID_6001\A50285BI": the last part, when the device gave it
// (a generated id such as "5&2A3B4C5D&0&2" holds '&').
std::string UsbSerialOf(const std::string& instance_id) {
  if (!StartsWith(instance_id, kUsbBus)) return {};
  const std::size_t slash = instance_id.rfind('\\');
  const std::string last = instance_id.substr(slash + 1);
  // The backslash of "USB\" is at index 3, so a last part counts only when a second backslash
  // follows the device's id.
  if (slash < 4 || last.empty() || last.find('&') != std::string::npos) return {};
  return last;
}

}  // namespace

SerialDevice DescribePortsClassEntry(const PortsClassEntry& entry) {
  SerialDevice device;
  device.name = ComNameOfDevice(entry.port_name);
  // A port name that is no COM name is kept as it stands, so the device still has a name and a
  // path.
  if (device.name.empty()) device.name = entry.port_name;
  device.path = device.name;
  device.driver = entry.service;
  device.friendly_name = entry.friendly_name;
  device.kind = SerialDeviceKind::kNativeUart;
  for (const std::string& id : entry.hardware_ids) {
    const std::string upper = Upper(id);
    const std::optional<std::uint16_t> vendor = HexAfter(upper, kVendorKey);
    const std::optional<std::uint16_t> product = HexAfter(upper, kProductKey);
    // An id must carry both numbers; one such as "ACPI\PNP0501" is passed over, and if none
    // qualifies the device stays a native UART.
    if (!vendor || !product) continue;
    device.kind = SerialDeviceKind::kUsbSerial;
    device.vendor_id = *vendor;
    device.product_id = *product;
    // "REV_0600": the chip's release, which tells an FT232R from its
    // elders; FTDI's bus driver names none.
    device.can_bit_bang = CanBitBang(*vendor, *product, HexAfter(upper, "REV_"));
    break;
  }
  device.serial_number = device.vendor_id == kFtdiVendor ? FtdiSerialOf(entry.instance_id) : "";
  // Also reached by an FTDI chip whose instance id starts with "USB\": FtdiSerialOf gave nothing
  // for it.
  if (device.serial_number.empty() && device.kind == SerialDeviceKind::kUsbSerial) {
    device.serial_number = UsbSerialOf(entry.instance_id);
  }
  return device;
}

std::string ComNameOfDevice(std::string_view device) {
  if (device.substr(0, kDevicePrefix.size()) == kDevicePrefix) {
    device.remove_prefix(kDevicePrefix.size());
  }
  if (device.size() <= kComPrefix.size() || Upper(device.substr(0, 3)) != kComPrefix) return {};
  const std::string_view digits = device.substr(kComPrefix.size());
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // "COM12x" fails because digits must use up the text, "COM0" and "COM012" because of the leading
  // zero, "COM-5" and "COM257" by range. Each port thus has a single accepted number form.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '0' ||
      number < 1 || number > kHighestComNumber) {
    return {};
  }
  return std::string(kComPrefix) + std::to_string(number);
}

}  // namespace orv::platform
