// What the link needs from the program around it.
#pragma once

#include <string_view>

namespace orv::link {

class LinkHost {
 public:
  virtual ~LinkHost() = default;
  // A parallel access found no way to reach the port.
  virtual void DriverAccessFailed() = 0;
  // Called from within long waits so that windows can repaint.
  virtual void WhileWaiting() = 0;
  // The link has just put a port failure into ErrorText; `reason` says why
  // in words a user can act on (the device and what the system said), ""
  // when nothing more is known.
  virtual void ExplainPortFailure(std::string_view reason) { static_cast<void>(reason); }
};

}  // namespace orv::link
