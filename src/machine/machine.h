// The machine a program talks to, put together from its options: the
// system's serial ports (COM names mapped as the options say), its parallel
// port driver, its FTDI chips and its clock; or, under --simulate, the
// emulated adapter and controller on their COM name, with the system's
// serial ports behind every other name. Every program (orventa,
// orventa-setup on Linux and on Windows) is put together here; the build
// picks the system's backends by file name (platform/system_ports.h,
// platform/system_ftdi_chips.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/application.h"
#include "machine/machine_options.h"
#include "platform/platform.h"

namespace orv::machine {

class Machine {
 public:
  virtual ~Machine() = default;
  virtual platform::Platform& platform() = 0;
  // The emulated time since the start, on an emulator on virtual time.
  virtual std::optional<std::uint64_t> EmulatedNs() { return std::nullopt; }
  // What the emulated controller says of the timing the link gave it, on
  // virtual time: "" when it was given all it needs.
  virtual std::string TimingVerdict() { return {}; }
};

// The real machine, or the emulator under options.simulate. Opens no port:
// each opens when the program selects it.
std::unique_ptr<Machine> MakeMachine(const MachineOptions& options);

// A platform its caller owns and keeps alive (tests), as a machine.
std::unique_ptr<Machine> GivenMachine(platform::Platform& platform);

// What the options decide of the application: the start directory, the
// port a first run selects (the emulator's), the line options, and the
// Devices dialog's mapping file and device list.
app::AppOptions ApplicationOptions(const MachineOptions& options);

// "PROGRAM: emulated time 1.234 s\n", the line a run on virtual time ends with.
std::string EmulatedTimeLine(std::string_view program, std::uint64_t ns);

// The lines a run ends with on an emulator on virtual time: the emulated
// time, then "PROGRAM: emulator: " and the controller's timing verdict when
// it was given less time than it needs. "" on any other machine.
std::string EmulatorReport(std::string_view program, Machine& machine);

// The exit code a program ends a run with: `exit_code`, but 1 (failed) in
// place of 0 when the emulated controller was given less time than it
// needs, so that no program passes a run whose link broke the timing.
int ExitCodeAfterRun(Machine& machine, int exit_code);

}  // namespace orv::machine
