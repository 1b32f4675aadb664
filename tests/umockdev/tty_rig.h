// The end-to-end rig on a umockdev device: the real application and the
// real POSIX serial backend, with COM1 mapped to a USB-serial /dev/ttyUSB0
// of a umockdev testbed whose modem lines the emulated adapter and
// controller answer, on the virtual clock.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/posix_serial_ports.h"
#include "support/rig.h"
#include "support/sysfs_tree.h"
#include "umockdev/emulated_tty.h"
#include "umockdev/umockdev_testbed.h"

namespace orv::testing {

inline constexpr const char* kTtyNode = "/dev/ttyUSB0";

class TtyRig {
 public:
  // `cable` describes the device behind /dev/ttyUSB0 in sysfs; `lines` says
  // how the program drives its lines (auto: by the cable's driver).
  explicit TtyRig(sim::ControllerModel model, UsbSerialSpec cable = Ft232rCable(),
                  link::LineOptions lines = {link::LineMode::kNative});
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
