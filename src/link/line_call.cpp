/*
 * Turns failed port calls into LineFailed, so a backend stops before its next queued step.
 */
#include "link/line_call.h"

#include "link/line_backend.h"

namespace orv::link {

void CheckLineCall(bool ok, const LinkState& state) {
  if (ok || !state.port) return;
  if (state.port->Gone() || state.adapter_detected) {
    throw LineFailed{state.port_name + ": " + state.port->Failure()};
  }
}

}  // namespace orv::link
