// A machine with an emulated adapter and controller on a COM port (and,
// when asked, on the parallel port), as a ready platform::Platform.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/system_tick_counter.h"
#include "sim/controller.h"
#include "sim/emulated_ft232r.h"
#include "sim/emulated_ports.h"
#include "sim/sim_clock.h"
#include "sim/simulated_adapter.h"

namespace orv::sim {

enum class TimeBase {
  kVirtual,  // tests: time advances with port accesses and tick reads
  kSystem,   // the window program and the benchmarks
};

class SimulatedMachine {
 public:
  // `real_ports` serves every COM name without an emulated adapter.
  SimulatedMachine(ControllerModel model, TimeBase time_base, std::string com_name = "COM1",
                   platform::SerialPorts* real_ports = nullptr);

  // Puts the parallel adapter, with the same controller, at 0x378.
  void AttachParallelAdapter();
  // Serves the COM name through an FT232R cable in bit-bang mode, with the
  // same controller, instead of the serial adapter.
  void AttachFt232r(Ft232rCosts costs = {});
  // Makes the COM name's cable behave like `adapter`: the serial adapter's
  // port, or an FT232R cable in its place.
  void UseAdapter(const SimulatedAdapter& adapter);

  platform::Platform& platform() { return platform_; }
  Controller& controller() { return controller_; }
  SerialAdapter& serial_adapter() { return serial_adapter_; }
  EmulatedParallelPort* parallel_port() { return parallel_.get(); }
  EmulatedFt232r* ft232r() { return ft232r_.get(); }
  // nullptr on the system time base.
  VirtualClock* virtual_clock() { return virtual_clock_.get(); }
  const std::string& com_name() const { return com_name_; }

 private:
  std::unique_ptr<VirtualClock> virtual_clock_;
  std::unique_ptr<SystemSimClock> system_clock_;
  platform::SystemTickCounter system_ticks_;
  SimClock& sim_clock_;
  Controller controller_;
  SerialAdapter serial_adapter_;
  EmulatedSerialPorts serial_ports_;
  std::unique_ptr<EmulatedParallelPort> parallel_;
  std::unique_ptr<EmulatedFt232r> ft232r_;
  std::unique_ptr<platform::FtdiPorts> ftdi_ports_;
  std::string com_name_;
  platform::Platform platform_;
};

}  // namespace orv::sim
