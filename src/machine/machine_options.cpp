/*
 * Turns the option texts a program has collected into MachineOptions. The table holds the names
 * and help texts, MachineArguments::One finds where the text of a single-valued option is stored,
 * and ReadMachineOptions then parses the stored texts group by group. Each reader returns "" on
 * success or a message naming the option at fault. Options are written as they are read, so after
 * a failure they may be partly filled.
 */
#include "machine/machine_options.h"

#include <charconv>
#include <filesystem>
#include <utility>

#include "platform/ftdi_ports.h"
#include "platform/port_config.h"
#include "platform/utf8_path.h"
#include "sim/controller_file.h"
#include "sim/simulate_option.h"

namespace orv::machine {
namespace {

constexpr std::uint64_t kNsPerUs = 1000;
// The controller file name that means the ready controller.
constexpr std::string_view kReadyController = "default";

// A single-valued option needs both an entry here and a branch in MachineArguments::One, with the
// same spelling. --port-device and --simulate have no branch there; their values are read from
// port_devices and simulate_value.
constexpr OptionInfo kOptions[] = {
    {"--port-device", "COMn=DEVICE",
     "The device a COM name opens: a device path, ftdi (the first FTDI cable) or ftdi:SERIAL, "
     "in bit-bang mode; over the user's ports.conf (repeatable)",
     ValueKind::kRepeatable},
    {"--simulate", "[FILE|default|COMn[=FILE]]",
     "Talk to the built-in emulated adapter and controller: the ready one (default) or a "
     "controller file's, on COMn (else the run's port, else COM1)",
     ValueKind::kOptional},
    {"--simulate-adapter", "CABLE",
     "With --simulate: the cable, native, usb-serial[:MS] (a CH340, MS ms per line call), "
     "cp2102[:MS], ch34x-fake-break[:MS] or ft232r[:MS] (MS ms per USB round trip); a tty "
     "cable takes ,report=MS,jitter=MS,late=PERCENT/MS,slow=PERCENT/MS,seed=N"},
    {"--simulate-decoder-timeout-ms", "MS",
     "With --simulate: the emulated controller restarts its command decoder when the bytes of "
     "a command are farther apart than this (default 100, or the controller file's)"},
    {"--simulate-clock", "CLOCK",
     "With --simulate: system, or virtual (emulated time and the controller's verdict on the "
     "link's timing, printed at the end; a breach fails the run)"},
    {"--line-backend", "MODE",
     "How a serial port's lines are driven: auto (by its driver), native, lean-tty"},
    {"--status-settle-us", "US",
     "lean-tty: wait this long after a rising clock before reading data-in where the "
     "adapter's loop-back does not prove it (the update's echoed bytes); default on CH34x, "
     "PL2303 and CDC-ACM cables 5/4 of the status lag measured (2000 before), else 0"},
    {"--start-directory", "DIR", "Where dediriv.cfg lives (default: the working directory)"},
};

// Fills two mappings, devices and ftdi_ports, from the configuration file and then from the
// command line. An empty ports_config means that no file is read.
std::string ReadMapping(const MachineArguments& given, const MachineContext& context,
                        MachineOptions* options) {
  // ports.conf first: --port-device overrides it for this run.
  if (!context.ports_config.empty()) {
    std::string error;
    if (!platform::ApplyPortConfig(context.ports_config, &options->devices, &options->ftdi_ports,
                                   &error)) {
      return error;
    }
  }
  // Kept for ApplicationOptions, which hands the path to the Devices dialog.
  options->ports_config = context.ports_config;
  // Applied in the order given, stopping at the first mapping that does not parse; those before it
  // stay applied.
  for (const std::string& mapping : given.port_devices) {
    std::string error;
    if (!platform::ParsePortDevice(mapping, &options->devices, &options->ftdi_ports, &error)) {
      return "--port-device: " + error;
    }
  }
  return {};
}

// Reads the emulator's options. The controller file has to come before the decoder timeout, which
// changes a field of the loaded model.
std::string ReadSimulation(const MachineArguments& given, const MachineContext& context,
                           MachineOptions* options) {
  options->simulate = given.simulate;
  if (!given.simulate) {
    const std::pair<const char*, const std::string*> emulator_only[] = {
        {"--simulate-adapter", &given.simulate_adapter},
        {"--simulate-clock", &given.simulate_clock},
        {"--simulate-decoder-timeout-ms", &given.simulate_decoder_timeout_ms},
    };
    for (const auto& [name, value] : emulator_only) {
      // An emulator option without the emulator is refused rather than ignored. Only a non-empty
      // text counts as given, so an empty value passes unnoticed.
      if (!value->empty()) return std::string(name) + " needs --simulate";
    }
    return {};
  }
  std::string reason;
  const std::optional<sim::SimulateChoice> choice =
      sim::ParseSimulateOption(given.simulate_value, &reason);
  if (!choice) return "--simulate: " + reason;
  // A COM name in the option's own value wins over the port the program suggests through the
  // context.
  options->simulate_port = choice->com_name.empty() ? context.simulate_port : choice->com_name;
  const std::string& file = choice->controller_file;
  // With no file, or with "default", simulated_model stays unset, and the emulated machine falls
  // back to the default model by itself.
  if (!file.empty() && file != kReadyController) {
    options->simulated_model = sim::LoadControllerFile(file, &reason);
    if (!options->simulated_model) return "--simulate " + file + ": " + reason;
  }
  if (!given.simulate_adapter.empty()) {
    const std::optional<sim::SimulatedAdapter> adapter =
        sim::ParseSimulatedAdapter(given.simulate_adapter, &reason);
    if (!adapter) return "--simulate-adapter: " + reason;
    options->simulated_adapter = *adapter;
  }
  if (!given.simulate_decoder_timeout_ms.empty()) {
    const std::string& text = given.simulate_decoder_timeout_ms;
    long ms = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    // The whole text must be a number: "100ms" stops at the m and is refused, as are an empty
    // remainder of digits, a value too large for a long, 0 and negative numbers.
    if (error != std::errc() || end != text.data() + text.size() || ms < 1 ||
        ms > sim::kMaxDecoderTimeoutMs) {
      return "--simulate-decoder-timeout-ms: expected 1 to " +
             std::to_string(sim::kMaxDecoderTimeoutMs) + " milliseconds, not '" + text + "'";
    }
    // The timeout lives in the model, so one is needed even when no file was named. Coming after
    // the load, it replaces the file's own timeout: 250 is stored as 250,000,000 ns.
    if (!options->simulated_model) options->simulated_model = sim::DefaultControllerModel();
    options->simulated_model->command_timeout_ns = static_cast<std::uint64_t>(ms) * 1'000'000;
  }
  // Without this option the clock keeps the value that MachineOptions started with.
  if (!given.simulate_clock.empty()) {
    const std::optional<sim::SimulatedClock> clock = sim::ParseSimulatedClock(given.simulate_clock);
    if (!clock) return "--simulate-clock: expected system or virtual";
    options->simulated_clock = *clock;
  }
  return {};
}

// Reads how serial lines are driven. Either option left out keeps the value already in
// line_options.
std::string ReadLines(const MachineArguments& given, MachineOptions* options) {
  if (!given.line_backend.empty()) {
    const std::optional<link::LineMode> mode = link::ParseLineMode(given.line_backend);
    if (!mode) return "--line-backend: expected auto, native or lean-tty";
    options->line_options.mode = *mode;
  }
  if (!given.status_settle_us.empty()) {
    const std::string& text = given.status_settle_us;
    std::uint32_t us = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), us);
    // Parsing into an unsigned type refuses a minus sign, and values above 4,294,967,295 are
    // reported as out of range. 0 is accepted.
    if (error != std::errc() || end != text.data() + text.size()) {
      return "--status-settle-us: expected a number of microseconds, not '" + text + "'";
    }
    // kNsPerUs is 64 bits wide, so the product is too: 5,000,000 us gives 5,000,000,000 ns, which
    // 32 bits could not hold.
    options->line_options.status_settle_ns = us * kNsPerUs;
  }
  return {};
}

std::string ReadStartDirectory(const MachineArguments& given, MachineOptions* options) {
  if (given.start_directory.empty()) return {};
  std::error_code error;
  const std::filesystem::path start = platform::Utf8Path(given.start_directory);
  // The error_code overload does not throw; a path that cannot be examined counts as no directory
  // and gets the same message.
  if (!std::filesystem::is_directory(start, error)) {
    return "--start-directory: " + given.start_directory + " is no directory";
  }
  // Absolute, so that a command that changes the working directory still
  // finds the setup file.
  const std::filesystem::path absolute = std::filesystem::absolute(start, error);
  // If the absolute path cannot be formed, the text is kept as it was given.
  options->start_directory = error ? given.start_directory : platform::Utf8String(absolute);
  return {};
}

}  // namespace

// The span points at a table with static storage, so it stays valid for the whole run.
std::span<const OptionInfo> MachineOptionList() {
  return kOptions;
}

// Returns the place to store the option's text, inside this object, so the pointer lasts no longer
// than the object does. Null means that the name is not a single-valued machine option, which
// includes --port-device and --simulate.
std::string* MachineArguments::One(std::string_view name) {
  if (name == "--simulate-adapter") return &simulate_adapter;
  if (name == "--simulate-clock") return &simulate_clock;
  if (name == "--simulate-decoder-timeout-ms") return &simulate_decoder_timeout_ms;
  if (name == "--line-backend") return &line_backend;
  if (name == "--status-settle-us") return &status_settle_us;
  if (name == "--start-directory") return &start_directory;
  return nullptr;
}

std::string ReadMachineOptions(const MachineArguments& given, const MachineContext& context,
                               MachineOptions* options) {
  // Only the first problem is reported, in this order: a bad --simulate hides a bad --line-backend
  // until it is corrected. Later groups are not read after a failure.
  std::string problem = ReadSimulation(given, context, options);
  if (problem.empty()) problem = ReadMapping(given, context, options);
  if (problem.empty()) problem = ReadLines(given, options);
  if (problem.empty()) problem = ReadStartDirectory(given, options);
  return problem;
}

}  // namespace orv::machine
