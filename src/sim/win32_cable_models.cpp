#include "sim/emulated_ports.h"

namespace orv::sim {

// A cable seen through Windows' COM port calls.
PortModel SystemUsbSerialPortModel(std::uint32_t call_ms) {
  return WindowsUsbSerialPortModel(call_ms);
}

}  // namespace orv::sim
