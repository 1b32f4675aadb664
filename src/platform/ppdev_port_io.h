// The parallel port through Linux ppdev: 0x378, 0x278 and 0x3BC are
// /dev/parport0, 1 and 2; data, status and control registers.
#pragma once

#include <memory>

#include "platform/port_io.h"

namespace orv::platform {

class PpdevPortIo : public PortIo {
 public:
  // nullptr when no parallel port can be reached.
  static std::unique_ptr<PortIo> OpenIfAvailable();
};

}  // namespace orv::platform
