/*
 * Builds the set of ports and clock that a program runs on, and words the end of its run.
 * MakeMachine picks between the system's own devices and the emulator, while GivenMachine wraps a
 * platform that exists already. After the run, EmulatorReport and ExitCodeAfterRun ask the same
 * machine for its emulated time and timing verdict, so it must still be alive then.
 */
#include "machine/machine.h"

#include <cstdio>

#include "platform/serial_devices.h"
#include "platform/system_ftdi_chips.h"
#include "platform/system_ports.h"
#include "platform/system_tick_counter.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"

namespace orv::machine {
namespace {

// Borrows the platform, which must outlive this object. It keeps the base class's answers, so its
// report is empty and its exit code passes through unchanged.
class Given final : public Machine {
 public:
  explicit Given(platform::Platform& platform) : platform_(platform) {}
  platform::Platform& platform() override { return platform_; }

 private:
  platform::Platform& platform_;
};

// Owns the system backends and lends them out through platform_, which holds plain pointers to
// them: the platform is valid only as long as this object lives.
class RealMachine final : public Machine {
 public:
  explicit RealMachine(const MachineOptions& options)
      : serial_ports_(platform::OpenSystemSerialPorts(options.devices, options.port_mapping_hint)),
        port_io_(platform::OpenSystemPortIo()),
        // --line-backend other than auto keeps a mapped FTDI tty a tty.
        ftdi_ports_(ftdi_chips_, options.ftdi_ports, options.devices,
                    options.line_options.mode == link::LineMode::kAuto) {
    platform_.serial_ports = serial_ports_.get();
    platform_.ftdi_ports = &ftdi_ports_;
    platform_.port_io = port_io_.get();
    platform_.ticks = &ticks_;
  }
  platform::Platform& platform() override { return platform_; }

 private:
  std::unique_ptr<platform::SerialPorts> serial_ports_;
  std::unique_ptr<platform::PortIo> port_io_;
  // Declared before ftdi_ports_, whose constructor takes it: members are built in the order of
  // declaration, whatever the initializer list says.
  platform::SystemFtdiChips ftdi_chips_;
  platform::FtdiPorts ftdi_ports_;
  platform::SystemTickCounter ticks_;
  platform::Platform platform_;
};

// Runs the emulated controller, from the model in the options or else the default one, and passes
// the system's serial ports on to it.
class EmulatedMachine final : public Machine {
 public:
  explicit EmulatedMachine(const MachineOptions& options)
      : real_ports_(platform::OpenSystemSerialPorts(options.devices, options.port_mapping_hint)),
        machine_(options.simulated_model ? *options.simulated_model : sim::DefaultControllerModel(),
                 options.simulated_clock == sim::SimulatedClock::kVirtual ? sim::TimeBase::kVirtual
                                                                          : sim::TimeBase::kSystem,
                 options.simulate_port, real_ports_.get()) {
    machine_.UseAdapter(options.simulated_adapter);
  }
  platform::Platform& platform() override { return machine_.platform(); }
  std::optional<std::uint64_t> EmulatedNs() override {
    // There is no virtual clock when the emulator runs on system time, and so no emulated time to
    // report.
    if (machine_.virtual_clock() == nullptr) return std::nullopt;
    return machine_.virtual_clock()->NowNs();
  }
  std::string TimingVerdict() override { return machine_.controller().timing().Summary(); }

 private:
  std::unique_ptr<platform::SerialPorts> real_ports_;  // before machine_, which uses it
  sim::SimulatedMachine machine_;
};

}  // namespace

std::unique_ptr<Machine> MakeMachine(const MachineOptions& options) {
  if (options.simulate) return std::make_unique<EmulatedMachine>(options);
  return std::make_unique<RealMachine>(options);
}

std::unique_ptr<Machine> GivenMachine(platform::Platform& platform) {
  return std::make_unique<Given>(platform);
}

app::AppOptions ApplicationOptions(const MachineOptions& options) {
  app::AppOptions app_options;
  app_options.start_directory = options.start_directory;
  // A first run on the emulator selects its port, not a real default one.
  if (options.simulate) app_options.first_run_port = options.simulate_port;
  app_options.line_options = options.line_options;
  app_options.devices.config_path = options.ports_config;
  // A function rather than a list, so the devices are looked up at each call and not once at
  // start-up.
  app_options.devices.list_devices = [] { return platform::ListSerialDevices(); };
  return app_options;
}

std::string EmulatedTimeLine(std::string_view program, std::uint64_t ns) {
  constexpr double kNsPerS = 1e9;
  char seconds[32];
  // Rounded to milliseconds: 1,234,567,890 ns prints as 1.235. The largest 64-bit count needs 15
  // characters, well within the buffer.
  std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(ns) / kNsPerS);
  return std::string(program) + ": emulated time " + seconds + " s\n";
}

std::string EmulatorReport(std::string_view program, Machine& machine) {
  std::string report;
  if (const std::optional<std::uint64_t> ns = machine.EmulatedNs()) {
    report = EmulatedTimeLine(program, *ns);
  }
  // Checked apart from the time, so a verdict is reported even when no emulated time is.
  if (const std::string verdict = machine.TimingVerdict(); !verdict.empty()) {
    report += std::string(program) + ": emulator: " + verdict + "\n";
  }
  return report;
}

int ExitCodeAfterRun(Machine& machine, int exit_code) {
  constexpr int kExitFailed = 1;
  // A run that failed by itself keeps its own code: 2 stays 2 whatever the verdict, and only 0
  // with a verdict turns into 1.
  if (exit_code != 0 || machine.TimingVerdict().empty()) return exit_code;
  return kExitFailed;
}

}  // namespace orv::machine
