// What the emulated adapter and controller saw of a run, as JSON, so that a
// run of the page and one of the command line can be compared: every
// command the controller decoded, every byte it received and every change
// of the lines as it saw them.
#pragma once

#include <nlohmann/json.hpp>

#include "sim/controller.h"
#include "sim/emulated_ports.h"

namespace orv::testing {

nlohmann::json WireTrace(const sim::Controller& controller, const sim::SerialAdapter& adapter);

}  // namespace orv::testing
