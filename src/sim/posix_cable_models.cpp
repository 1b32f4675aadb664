/*
 * Passes the call cost on unchanged to the USB-serial port model.
 */
#include "sim/emulated_ports.h"

namespace orv::sim {

PortModel SystemUsbSerialPortModel(std::uint32_t call_ms) {
  return UsbSerialPortModel(call_ms);
}

}  // namespace orv::sim
