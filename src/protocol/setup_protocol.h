// The setup command protocol of the controller's running firmware: the
// handshake (with a restart through the reset line when needed), reading a
// cell and writing a cell with read-back. Every byte is one ExchangeByte;
// the answer to a byte arrives during the next exchange.
#pragma once

#include <cstdint>

#include "link/link.h"
#include "shell/shell.h"

namespace orv::protocol {

inline constexpr std::uint8_t kHandshakeRequest = 0xFE;
// The byte by which a setup-mode firmware answers the handshake.
inline constexpr std::uint8_t kHandshakeAnswer = 0x4F;
inline constexpr std::uint8_t kReadCellCommand = 0x55;   // 'U'
inline constexpr std::uint8_t kWriteCellCommand = 0x56;  // 'V'

class SetupProtocol {
 public:
  SetupProtocol(link::Link& link, shell::Shell& shell) : link_(link), shell_(shell) {}

  // 0 when the controller answers the handshake; 1 with its message shown,
  // and for "no connection!" and "device not supported!" why, as
  // HandshakeFailure (handshake_failure.h) says, beside it.
  int ConnectSetup();
  // The cell's value, also left in RxValue. A read the link cannot trust
  // (link::LinkUnstable: the status copy did not catch up, the bytes came
  // too far apart) is repeated after a restart of the controller, twice at
  // most; then the LinkUnstable goes on to the command.
  int ReadCell(int address);
  // 0 when the read-back equals the low 8 bits of `value`. Shows nothing.
  // A failed one marks the command as cut off. Repeated as ReadCell is.
  int WriteCellSilent(int address, int value);
  // As WriteCellSilent; a failure shows "writing error!".
  int WriteCell(int address, int value);

  // The handshake pair: 0xFE twice; returns the byte received with the
  // second. After a command that ended part-way (LinkState::command_cut_off)
  // it restarts the controller first, so that a half-received write command
  // never takes the handshake's bytes as its value.
  int Handshake();
  // Reset active, data out high, clock low, 100 ms, released, 500 ms.
  // Clears command_cut_off.
  void RestartFirmware();

  link::Link& link() { return link_; }

 private:
  // Runs `command` as one command of the controller's, again after a
  // restart when the link could not trust it.
  template <typename Command>
  int Repeatable(Command command);
  int ReadCellOnce(int address);
  int WriteCellOnce(int address, int value);

  link::Link& link_;
  shell::Shell& shell_;
};

}  // namespace orv::protocol
