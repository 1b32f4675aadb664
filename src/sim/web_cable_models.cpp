#include "sim/emulated_ports.h"

namespace orv::sim {

// The demo's cable in the browser: the emulator answers in the page itself,
// as it does on Linux.
PortModel SystemUsbSerialPortModel(std::uint32_t call_ms) {
  return UsbSerialPortModel(call_ms);
}

}  // namespace orv::sim
