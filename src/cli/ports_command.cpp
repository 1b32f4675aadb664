// orventa ports: the serial devices of this machine as the system tells
// them (sysfs; on Windows SetupAPI's Ports class), without opening any, and
// the COM names that open each. The mapping is the
// one a run would use: ports.conf, then --port-device.
//
//   /dev/ttyS0    COM1  native UART, I/O 0x3F8, IRQ 4, driver serial
//   /dev/ttyUSB0  COM3  USB 0403:6001 FTDI FT232R USB UART, serial A50285BI, ..., can bit-bang
//   /dev/ttyUSB1  -     USB 1a86:7523 ..., driver ch341-uart, cannot hold a break (the kernel
//                       says so): it cannot reset the controller
//                       /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0
//   COM2 is mapped to /dev/ttyUSB5: no such serial device
//   COM4 is mapped to the FTDI chip 0403:6001 with serial "A50285BI", in bit-bang mode
// and on Windows:
//   COM12  COM1  USB 1a86:7523 USB-SERIAL CH340 (COM12), driver CH341SER_A64
#include <algorithm>
#include <cstdio>
#include <ostream>

#include "cli/command.h"
#include "cli/exit_codes.h"
#include "platform/ftdi_chip.h"
#include "platform/serial_devices.h"

namespace orv::cli {
namespace {

using platform::SerialDevice;

constexpr const char* kNoComName = "-";
constexpr const char* kColumnGap = "  ";

std::string Hex4(std::uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04x", value);
  return text;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// What the device is, in one line.
std::string Description(const SerialDevice& device) {
  std::vector<std::string> parts;
  if (device.kind == platform::SerialDeviceKind::kNativeUart) {
    parts.push_back("native UART");
    parts.push_back(device.friendly_name);
    if (!device.io_port.empty()) parts.push_back("I/O " + device.io_port);
    if (device.irq >= 0) parts.push_back("IRQ " + std::to_string(device.irq));
  } else {
    parts.push_back(Joined({"USB " + Hex4(device.vendor_id) + ":" + Hex4(device.product_id),
                            device.manufacturer, device.product, device.friendly_name},
                           " "));
    if (!device.serial_number.empty()) parts.push_back("serial " + device.serial_number);
  }
  if (!device.driver.empty()) parts.push_back("driver " + device.driver);
  if (device.can_bit_bang) parts.push_back("can bit-bang");
  if (device.fakes_break) {
    parts.push_back("cannot hold a break (the kernel says so): it cannot reset the controller");
  }
  return Joined(parts, ", ");
}

class PortsCommand final : public Command {
 public:
  const char* name() const override { return "ports"; }
  const char* summary() const override {
    return "List the serial devices and the COM names that open them (opens none)";
  }
  void AddOptions(CLI::App&) override {}

  int Run(Context& context) override {
    const Environment& env = context.env();
    const std::map<std::string, std::string>& mapping = context.options().machine.devices;
    const std::vector<SerialDevice> devices = platform::ListSerialDevices(env.sysfs);
    std::vector<std::string> paths;
    std::vector<std::string> com_names;
    std::size_t path_width = 0;
    std::size_t com_width = std::string(kNoComName).size();
    for (const SerialDevice& device : devices) {
      paths.push_back(Shown(device.path, env));
      const std::string names = Joined(platform::ComNamesOf(device, mapping, env.sysfs), " ");
      com_names.push_back(names.empty() ? kNoComName : names);
      path_width = std::max(path_width, paths.back().size());
      com_width = std::max(com_width, com_names.back().size());
    }
    const std::string indent(path_width + com_width + 2 * std::string(kColumnGap).size(), ' ');
    for (std::size_t i = 0; i < devices.size(); ++i) {
      env.out << paths[i] << std::string(path_width - paths[i].size(), ' ') << kColumnGap
              << com_names[i] << std::string(com_width - com_names[i].size(), ' ') << kColumnGap
              << Description(devices[i]) << '\n';
      if (!devices[i].by_id.empty()) env.out << indent << Shown(devices[i].by_id, env) << '\n';
    }
    if (devices.empty()) env.out << "No serial devices found.\n";
    for (const auto& [com_name, path] : mapping) {
      if (!platform::DescribeSerialDevice(path, env.sysfs)) {
        env.out << com_name << " is mapped to " << path << ": no such serial device\n";
      }
    }
    for (const auto& [com_name, selector] : context.options().machine.ftdi_ports) {
      env.out << com_name << " is mapped to the FTDI chip " << platform::FtdiSelectorText(selector)
              << ", in bit-bang mode\n";
    }
    return kExitOk;
  }

 private:
  // A device path as the user would type it: below /dev rather than the
  // dev root the listing was read in; a Windows COM name as it is.
  static std::string Shown(const std::string& path, const Environment& env) {
    const std::string& dev = env.sysfs.dev;
    if (path.rfind(dev, 0) == 0) return "/dev" + path.substr(dev.size());
    return path;
  }
};

}  // namespace

std::unique_ptr<Command> MakePortsCommand() {
  return std::make_unique<PortsCommand>();
}

}  // namespace orv::cli
