// Parallel-port register access.
//
// Two ways to reach the registers exist: the processor's own port
// instructions (8-bit out, 16-bit in) and a port driver library (16-bit
// out, 32-bit in). The link picks one by its flags; a backend offers both.
#pragma once

#include <cstdint>

namespace orv::platform {

class PortIo {
 public:
  virtual ~PortIo() = default;

  // The processor's port instructions.
  virtual void Out8(std::uint16_t address, std::uint8_t value) = 0;
  virtual std::uint16_t In16(std::uint16_t address) = 0;

  // The port driver library's two functions. A write puts the low byte into
  // the register at `address`.
  virtual void WritePortUshort(std::uint16_t address, std::uint16_t value) = 0;
  virtual std::uint32_t ReadPortUlong(std::uint16_t address) = 0;

  // Gives the port back to the system (a printer driver, another program)
  // until the next register access takes it again.
  virtual void Release() {}
};

}  // namespace orv::platform
