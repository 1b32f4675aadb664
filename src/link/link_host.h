// What the link needs from the program around it.
#pragma once

namespace orv::link {

class LinkHost {
 public:
  virtual ~LinkHost() = default;
  // A parallel access found no way to reach the port.
  virtual void DriverAccessFailed() = 0;
  // Called from within long waits so that windows can repaint.
  virtual void WhileWaiting() = 0;
};

}  // namespace orv::link
