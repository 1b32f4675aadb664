// The end-to-end rig on a umockdev device: the real application and the
// real POSIX serial backend, with COM1 mapped to a tty of a umockdev testbed
// (a USB-serial /dev/ttyUSB0, or a 16550 UART) whose modem lines the
// emulated adapter and controller answer, on the virtual clock. The
// program's ports read the testbed's sysfs as the machine's own, so the
// line backend is chosen by the device's driver as on a real machine.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/posix_serial_ports.h"
#include "support/rig.h"
#include "support/sysfs_tree.h"
#include "umockdev/emulated_tty.h"
#include "umockdev/umockdev_testbed.h"

namespace orv::testing {

// The device behind the node: its name, its tty's sysfs directory and how
// the rest of its sysfs entries are laid out.
struct TtyDevice {
  std::string name;
  std::string devpath;
  std::function<void(SysfsTree&)> lay_out;
};
// A USB-serial cable as /dev/ttyUSB0.
TtyDevice UsbTty(UsbSerialSpec cable);
// A 16550A on the PNP bus. (Its node exists only in the testbed: the rig
// refuses to run when the testbed is not what the program sees.)
TtyDevice Uart16550Tty(const std::string& name = "ttyS4");

class TtyRig {
 public:
  // `cable` describes the device behind /dev/ttyUSB0 in sysfs; `lines` says
  // how the program drives its lines (auto: by the cable's driver).
  explicit TtyRig(sim::ControllerModel model, UsbSerialSpec cable = Ft232rCable(),
                  link::LineOptions lines = {link::LineMode::kNative})
      : TtyRig(std::move(model), UsbTty(std::move(cable)), lines) {}
  TtyRig(sim::ControllerModel model, TtyDevice device, link::LineOptions lines);
  // Closes the program's port while the device is still there.
  ~TtyRig();

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  Rig& rig() { return *rig_; }
  UmockdevTestbed& testbed() { return testbed_; }
  EmulatedTty& tty() { return *tty_; }

 private:
  UmockdevTestbed testbed_;
  std::string error_;
  platform::PosixSerialPorts ports_;
  std::unique_ptr<Rig> rig_;
  std::unique_ptr<EmulatedTty> tty_;
};

}  // namespace orv::testing
