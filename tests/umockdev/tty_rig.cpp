#include "umockdev/tty_rig.h"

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

}  // namespace

TtyRig::TtyRig(sim::ControllerModel model, UsbSerialSpec cable, link::LineOptions lines)
    : ports_(std::map<std::string, std::string>{{"COM1", kTtyNode}}) {
  if (!UmockdevTestbed::Active()) {
    error_ = "umockdev's library is not preloaded: run this program through umockdev-wrapper";
    return;
  }
  cable.tty = "ttyUSB0";
  // The node first (umockdev makes it a pseudo-terminal), then the rest of
  // the device's sysfs entries around it.
  if (!testbed_.Add("P: " + SysfsTree::UsbTtyDevpath(cable) + "\nN: ttyUSB0\nE: SUBSYSTEM=tty\n" +
                        "E: DEVNAME=" + kTtyNode + "\n\n",
                    &error_)) {
    return;
  }
  SysfsTree(testbed_.root() + "/sys", testbed_.root() + "/dev").AddUsbSerial(cable);
  rig_ = std::make_unique<Rig>(OnRealPorts(std::move(model), &ports_, lines));
  tty_ = std::make_unique<EmulatedTty>(testbed_, kTtyNode, rig_->adapter());
  rig_->OpenMainWindow();
}

TtyRig::~TtyRig() {
  if (rig_) rig_->link().ClosePort();
  tty_.reset();
  rig_.reset();
}

}  // namespace orv::testing
