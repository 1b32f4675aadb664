// What a tty backend does with the result of each call to its serial port.
#pragma once

#include "link/link_state.h"

namespace orv::link {

// Nothing when the call worked. A failure throws LineFailed
// (link/line_backend.h) with the port's reason when the device is gone, or
// when the adapter is detected: the controller would miss the line change,
// or the sample would be stale. Before the adapter is detected a failure is
// left to DetectAdapter, which explains it (a device without modem lines).
void CheckLineCall(bool ok, const LinkState& state);

}  // namespace orv::link
