/*
 * Chooses and builds the source of a run's ports behind one interface. Each machine hands out a
 * platform: a borrowed one, one assembled from the system's ports, or the emulator's own. Only the
 * emulated machine can report emulated time.
 */
#include "cli/machine.h"

#include "platform/system_ftdi_chips.h"
#include "platform/system_ports.h"
#include "platform/system_tick_counter.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"

namespace orv::cli {
namespace {

// Borrows the platform, so the caller must keep it alive as long as this machine. It reports no
// emulated time, even if the given platform runs on a virtual clock.
class GivenMachine final : public Machine {
 public:
  explicit GivenMachine(platform::Platform& platform) : platform_(platform) {}
  platform::Platform& platform() override { return platform_; }

 private:
  platform::Platform& platform_;
};

class RealMachine final : public Machine {
 public:
  explicit RealMachine(const CommonOptions& options)
      : serial_ports_(platform::OpenSystemSerialPorts(options.devices)),
        port_io_(platform::OpenSystemPortIo()),
        // --line-backend other than auto keeps a mapped FTDI tty a tty.
        ftdi_ports_(ftdi_chips_, options.ftdi_ports, options.devices,
                    options.line_options.mode == link::LineMode::kAuto) {
    // The platform holds plain pointers to this object's members, so it can be used only while
    // this machine lives.
    platform_.serial_ports = serial_ports_.get();
    platform_.ftdi_ports = &ftdi_ports_;
    platform_.port_io = port_io_.get();
    platform_.ticks = &ticks_;
  }
  platform::Platform& platform() override { return platform_; }

 private:
  std::unique_ptr<platform::SerialPorts> serial_ports_;
  std::unique_ptr<platform::PortIo> port_io_;
  // Must stay declared before ftdi_ports_, which is constructed from it: members are initialized
  // in the order of declaration.
  platform::SystemFtdiChips ftdi_chips_;
  platform::FtdiPorts ftdi_ports_;
  platform::SystemTickCounter ticks_;
  platform::Platform platform_;
};

class EmulatedMachine final : public Machine {
 public:
  EmulatedMachine(sim::ControllerModel model, const std::string& port, const CommonOptions& options)
      : machine_(std::move(model),
                 options.simulated_clock == sim::SimulatedClock::kVirtual ? sim::TimeBase::kVirtual
                                                                          : sim::TimeBase::kSystem,
                 port) {
    machine_.UseAdapter(options.simulated_adapter);
  }
  platform::Platform& platform() override { return machine_.platform(); }
  std::optional<std::uint64_t> EmulatedNs() override {
    // On the system clock there is no virtual clock, and the caller gets no time instead of 0.
    if (machine_.virtual_clock() == nullptr) return std::nullopt;
    return machine_.virtual_clock()->NowNs();
  }

 private:
  sim::SimulatedMachine machine_;
};

}  // namespace

// With "COM3" in simulate_port and "COM1" in port the result is "COM3"; with both empty it is
// "COM1".
std::string SimulationPort(const CommonOptions& options) {
  if (!options.simulate_port.empty()) return options.simulate_port;
  return options.port.empty() ? "COM1" : options.port;
}

// A given platform wins even over --simulate, and then none of the options is used here.
std::unique_ptr<Machine> MakeMachine(const CommonOptions& options, Environment& env) {
  if (env.platform != nullptr) return std::make_unique<GivenMachine>(*env.platform);
  if (!options.simulate) return std::make_unique<RealMachine>(options);
  return std::make_unique<EmulatedMachine>(
      options.simulated_model ? *options.simulated_model : sim::DefaultControllerModel(),
      SimulationPort(options), options);
}

}  // namespace orv::cli
