#include <cctype>

#include "platform/ftdi_ports.h"

namespace orv::platform {
namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";
constexpr int kHighestComPort = 256;

// 12 for "COM12" or "\\.\com12"; 0 for anything else.
int ComPortNumber(std::string_view device) {
  if (device.substr(0, kDevicePrefix.size()) == kDevicePrefix) {
    device.remove_prefix(kDevicePrefix.size());
  }
  if (device.size() < 4 || device.size() > 6) return 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(device[i])) != "COM"[i]) return 0;
  }
  if (device[3] == '0') return 0;
  int number = 0;
  for (char c : device.substr(3)) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return 0;
    number = number * 10 + (c - '0');
  }
  return number <= kHighestComPort ? number : 0;
}

}  // namespace

// A COM port may be an FTDI chip's: FTDI's library finds the chip by the
// port's number, and when it finds none the port stays a COM port.
std::optional<FtdiSelector> BitBangChipOfTty(const std::string& path, const SysfsRoots&) {
  const int number = ComPortNumber(path);
  if (number == 0) return std::nullopt;
  FtdiSelector selector;
  selector.com_port = number;
  return selector;
}

std::optional<FtdiSelector> BitBangChipOfComName(std::string_view com_name) {
  return BitBangChipOfTty(std::string(com_name), {});
}

}  // namespace orv::platform
