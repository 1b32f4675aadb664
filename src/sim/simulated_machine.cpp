/*
 * Builds an emulated controller on one clock, puts cables on it, and enters them in the platform_
 * table of interfaces. The constructor attaches a serial adapter under the given COM name;
 * UseAdapter then changes that adapter's port model, or adds an FT232R beside it. platform_ holds
 * plain pointers to things the machine owns, so they are good only as long as the machine lives.
 */
#include "sim/simulated_machine.h"

namespace orv::sim {
namespace {

// Fills one owner and returns its clock. Both owners must be constructed before the reference made
// from the result, or their own initialisation would come later and lose the clock.
SimClock& PickClock(TimeBase base, std::unique_ptr<VirtualClock>& virtual_clock,
                    std::unique_ptr<SystemSimClock>& system_clock) {
  if (base == TimeBase::kVirtual) {
    virtual_clock = std::make_unique<VirtualClock>();
    return *virtual_clock;
  }
  system_clock = std::make_unique<SystemSimClock>();
  return *system_clock;
}

}  // namespace

SimulatedMachine::SimulatedMachine(ControllerModel model, TimeBase time_base, std::string com_name,
                                   platform::SerialPorts* real_ports)
    : sim_clock_(PickClock(time_base, virtual_clock_, system_clock_)),
      controller_(std::move(model)),
      serial_adapter_(controller_, sim_clock_),
      serial_ports_(real_ports),
      com_name_(std::move(com_name)) {
  // On real time an emulated port is far faster than a real one: its gaps
  // say nothing of the link's timing.
  controller_.timing().SetJudging(time_base == TimeBase::kVirtual);
  serial_ports_.Attach(com_name_, serial_adapter_);
  platform_.serial_ports = &serial_ports_;
  // On virtual time the program sleeps on the emulator's own clock, so its waits move the
  // controller's time on too.
  platform_.ticks =
      virtual_clock_ ? static_cast<platform::TickCounter*>(virtual_clock_.get()) : &system_ticks_;
}

void SimulatedMachine::UseAdapter(const SimulatedAdapter& adapter) {
  switch (adapter.kind) {
    case SimulatedAdapter::Kind::kNative:
      serial_adapter_.SetPortModel(NativePortModel());
      break;
    case SimulatedAdapter::Kind::kUsbSerial:
    case SimulatedAdapter::Kind::kCp2102:
    case SimulatedAdapter::Kind::kFakeBreakCh34x: {
      const std::uint32_t ms = adapter.call_ms;
      PortModel model = adapter.kind == SimulatedAdapter::Kind::kCp2102 ? Cp2102PortModel(ms)
                        : adapter.kind == SimulatedAdapter::Kind::kFakeBreakCh34x
                            ? FakeBreakCh34xPortModel(ms)
                            : SystemUsbSerialPortModel(ms);
      model.timing = adapter.timing;
      serial_adapter_.SetPortModel(std::move(model));
      break;
    }
    case SimulatedAdapter::Kind::kFt232r: {
      Ft232rCosts costs;
      // Widened before multiplying, as 32 bits would overflow from 4295 ms.
      costs.round_trip_ns = std::uint64_t{adapter.call_ms} * 1'000'000;
      AttachFt232r(costs);
      break;
    }
  }
}

void SimulatedMachine::AttachParallelAdapter() {
  parallel_ = std::make_unique<EmulatedParallelPort>(controller_, sim_clock_);
  platform_.port_io = parallel_.get();
}

void SimulatedMachine::AttachFt232r(Ft232rCosts costs) {
  // The device comes first because FtdiPorts is built on it.
  ft232r_ = std::make_unique<EmulatedFt232r>(controller_, sim_clock_, costs);
  // Only the cable's COM name: the emulated machine has no system ports
  // that could be FTDI chips.
  ftdi_ports_ = std::make_unique<platform::FtdiPorts>(
      *ft232r_, std::map<std::string, platform::FtdiSelector>{{com_name_, {}}},
      std::map<std::string, std::string>{}, false);
  platform_.ftdi_ports = ftdi_ports_.get();
}

}  // namespace orv::sim
