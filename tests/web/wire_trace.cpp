/*
 * Flattens the controller's log and the adapter's line record, each in its stored order, into
 * plain JSON numbers, so equal runs give equal values.
 */
#include "wire_trace.h"

namespace orv::testing {

nlohmann::json WireTrace(const sim::Controller& controller, const sim::SerialAdapter& adapter) {
  nlohmann::json commands = nlohmann::json::array();
  for (const sim::DecodedCommand& command : controller.log()) {
    commands.push_back({static_cast<int>(command.kind), command.cell, command.value});
  }
  nlohmann::json lines = nlohmann::json::array();
  for (const sim::PcLines& seen : adapter.lines_seen()) {
    // Shift binds before |, so data 1, clock 0 and reset released give 1 | 0 | 4 = 5.
    lines.push_back(seen.data | seen.clock << 1 | (seen.reset_released ? 4 : 0));
  }
  return {{"commands", commands}, {"bytes", controller.bytes_received()}, {"lines", lines}};
}

}  // namespace orv::testing
