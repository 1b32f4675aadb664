#include "umockdev/tty_rig.h"

#include <filesystem>

namespace orv::testing {
namespace {

RigOptions OnRealPorts(sim::ControllerModel model, platform::SerialPorts* ports,
                       link::LineOptions lines) {
  RigOptions options;
  options.line_options = lines;
  options.model = std::move(model);
  options.adapter_port = "";  // the adapter sits behind the device node, not on a COM name
  options.real_ports = ports;
  return options;
}

constexpr int k16550A = 4;  // serial_core's type of a 16550A

}  // namespace

TtyDevice UsbTty(UsbSerialSpec cable) {
  cable.tty = "ttyUSB0";
  const std::string devpath = SysfsTree::UsbTtyDevpath(cable);
  return {cable.tty, devpath, [cable](SysfsTree& tree) { tree.AddUsbSerial(cable); }};
}

TtyDevice Uart16550Tty(const std::string& name) {
  return {name, SysfsTree::UartTtyDevpath(name, k16550A),
          [name](SysfsTree& tree) { tree.AddUart(name, k16550A, "0x3E8", 4); }};
}

TtyRig::TtyRig(sim::ControllerModel model, TtyDevice device, link::LineOptions lines)
    : ports_(std::map<std::string, std::string>{{"COM1", "/dev/" + device.name}}) {
  if (!UmockdevTestbed::Active()) {
    error_ = "umockdev's library is not preloaded: run this program through umockdev-wrapper";
    return;
  }
  const std::string node = "/dev/" + device.name;
  // The node first (umockdev makes it a pseudo-terminal), then the rest of
  // the device's sysfs entries around it.
  if (!testbed_.Add("P: " + device.devpath + "\nN: " + device.name + "\nE: SUBSYSTEM=tty\n" +
                        "E: DEVNAME=" + node + "\n\n",
                    &error_)) {
    return;
  }
  if (!std::filesystem::exists(testbed_.root() + node)) {
    error_ = "the testbed made no " + node;  // never let the program reach the real one
    return;
  }
  SysfsTree tree(testbed_.root() + "/sys", testbed_.root() + "/dev");
  device.lay_out(tree);
  rig_ = std::make_unique<Rig>(OnRealPorts(std::move(model), &ports_, lines));
  tty_ = std::make_unique<EmulatedTty>(testbed_, node, rig_->adapter());
  rig_->OpenMainWindow();
}

TtyRig::~TtyRig() {
  if (rig_) rig_->link().ClosePort();
  tty_.reset();
  rig_.reset();
}

}  // namespace orv::testing
