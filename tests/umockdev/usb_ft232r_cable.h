// An emulated machine's COM name on an FT232R cable at the usbdevfs level:
// the cable (sim::Ft232rUsbDevice, with the machine's controller behind its
// pins, on the machine's virtual clock) on the USB bus of a umockdev
// testbed, and the COM name mapped to it by serial number through the
// system's FTDI chips, libftdi1 and libusb themselves; each Transfer they
// make is timed on the virtual clock. The program's port must be closed
// before this object goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ftdi_ports.h"
#include "platform/system_ftdi_chips.h"
#include "sim/ft232r_usb_device.h"
#include "sim/simulated_machine.h"
#include "umockdev/umockdev_testbed.h"
#include "umockdev/usb_ft232r_node.h"

namespace orv::testing {

// The system's chips, with the emulated time and steps of each Transfer.
class TimedFtdiChips final : public platform::FtdiChips {
 public:
  struct Transfer {
    std::size_t steps = 0;
    std::uint64_t ns = 0;
  };
  explicit TimedFtdiChips(sim::VirtualClock& clock) : clock_(clock) {}
  std::unique_ptr<platform::FtdiChip> Open(const platform::FtdiSelector& selector,
                                           std::string* error) override;
  const std::vector<Transfer>& transfers() const { return transfers_; }

 private:
  sim::VirtualClock& clock_;
  platform::SystemFtdiChips chips_;
  std::vector<Transfer> transfers_;
};

class UsbFt232rCable {
 public:
  explicit UsbFt232rCable(sim::SimulatedMachine& machine, sim::Ft232rCosts costs = {});
  ~UsbFt232rCable();
  UsbFt232rCable(const UsbFt232rCable&) = delete;
  UsbFt232rCable& operator=(const UsbFt232rCable&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  sim::Ft232rUsbDevice& chip() { return chip_; }
  UsbFt232rNode& node() { return node_; }
  // What the program's Transfer calls took.
  const std::vector<TimedFtdiChips::Transfer>& transfers() const { return chips_.transfers(); }

 private:
  platform::Platform& platform_;
  UmockdevTestbed testbed_;
  sim::Ft232rUsbDevice chip_;
  UsbFt232rNode node_;
  TimedFtdiChips chips_;
  platform::FtdiPorts ports_;
  std::string error_;
};

}  // namespace orv::testing
