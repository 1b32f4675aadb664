// What the program reaches of the machine it runs on.
#pragma once

#include "platform/ftdi_ports.h"
#include "platform/port_io.h"
#include "platform/serial_port.h"
#include "platform/tick_counter.h"

namespace orv::platform {

struct Platform {
  SerialPorts* serial_ports = nullptr;
  // The parallel port driver; nullptr when no parallel port can be reached.
  PortIo* port_io = nullptr;
  TickCounter* ticks = nullptr;
  // COM names served by FTDI chips in bit-bang mode; nullptr: none.
  const FtdiPorts* ftdi_ports = nullptr;
  // The processor's port instructions may be used (never on Linux).
  bool direct_port_io = false;
};

}  // namespace orv::platform
