/*
 * Registers the options of the line driving and the emulated cable, then turns their raw values
 * into the typed ones a machine is built from. CheckLinkOptions works on what parsing has stored,
 * so it must run after the parse. It stops at the first bad value, and an option that was not
 * given leaves its typed field untouched.
 */
#include "cli/link_options.h"

namespace orv::cli {
namespace {

constexpr std::uint64_t kNsPerUs = 1000;

}  // namespace

void AddLinkOptions(CLI::App& app, CommonOptions& options) {
  app.add_option("--line-backend", options.line_backend,
                 "How a serial port's lines are driven: auto (by its driver), native, lean-tty");
  app.add_option("--status-settle-us", options.status_settle_us,
                 "lean-tty: wait this long after a falling clock before reading data-in "
                 "(default 2000 on ch341, pl2303 and cdc_acm, else 0)");
  app.add_option("--simulate-adapter", options.simulate_adapter,
                 "With --simulate: the cable, native, usb-serial[:MS] (MS ms per line call) or "
                 "ft232r[:MS] (MS ms per USB round trip)");
  app.add_option("--simulate-clock", options.simulate_clock,
                 "With --simulate: system, or virtual (emulated time, printed at the end)");
}

std::string CheckLinkOptions(CommonOptions& options) {
  if (!options.line_backend.empty()) {
    const std::optional<link::LineMode> mode = link::ParseLineMode(options.line_backend);
    if (!mode) return "--line-backend: expected auto, native or lean-tty";
    options.line_options.mode = *mode;
  }
  if (options.status_settle_us) {
    // Microseconds become nanoseconds: 2000 gives 2000000. A given 0 is stored too, which differs
    // from leaving the option out.
    options.line_options.status_settle_ns = *options.status_settle_us * kNsPerUs;
  }
  // Comes before the two values are parsed, so without --simulate even a misspelt adapter gets
  // this reason.
  if (!options.simulate && (!options.simulate_adapter.empty() || !options.simulate_clock.empty())) {
    return "--simulate-adapter and --simulate-clock need --simulate";
  }
  if (!options.simulate_adapter.empty()) {
    std::string error;
    const std::optional<sim::SimulatedAdapter> adapter =
        sim::ParseSimulatedAdapter(options.simulate_adapter, &error);
    // The parser supplies the reason, which is passed on after the option's name.
    if (!adapter) return "--simulate-adapter: " + error;
    options.simulated_adapter = *adapter;
  }
  if (!options.simulate_clock.empty()) {
    const std::optional<sim::SimulatedClock> clock =
        sim::ParseSimulatedClock(options.simulate_clock);
    if (!clock) return "--simulate-clock: expected system or virtual";
    options.simulated_clock = *clock;
  }
  return {};
}

}  // namespace orv::cli
