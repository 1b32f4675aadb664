// Where the ports of a run come from: the real serial ports (COM names
// mapped by --port-device), the emulator (--simulate), or a platform the
// caller gives (tests).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cli/common_options.h"
#include "cli/environment.h"
#include "platform/platform.h"

namespace orv::cli {

class Machine {
 public:
  virtual ~Machine() = default;
  virtual platform::Platform& platform() = 0;
  // The emulated time since the start, on an emulator on virtual time.
  virtual std::optional<std::uint64_t> EmulatedNs() { return std::nullopt; }
};

// The COM port the emulator sits on and the run uses: the one --simulate
// names, else --port, else COM1.
std::string SimulationPort(const CommonOptions& options);

std::unique_ptr<Machine> MakeMachine(const CommonOptions& options, Environment& env);

}  // namespace orv::cli
