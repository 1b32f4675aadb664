#include "platform/ppdev_port_io.h"

namespace orv::platform {

// Filled in by the ppdev backend.
std::unique_ptr<PortIo> PpdevPortIo::OpenIfAvailable() { return nullptr; }

}  // namespace orv::platform
