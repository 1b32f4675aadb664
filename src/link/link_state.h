// The adapter link's part of the program-wide state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/line_options.h"
#include "platform/serial_port.h"

namespace orv::link {

enum class PortKind { kSerial, kParallel };

struct LinkState {
  PortKind port_kind = PortKind::kParallel;
  std::string port_name;  // "COM1".."COM8", "0278", "0378" or "03BC"
  std::uint16_t parallel_base = 0x378;
  std::unique_ptr<platform::SerialPort> port;  // the open serial port
  bool port_open = false;
  // Why the last OpenPort or DetectAdapter failed, in words a user can act
  // on; why an FTDI chip did not open even when its tty opened instead.
  // Cleared when OpenPort opens a port anew.
  std::string port_failure;
  bool adapter_detected = false;
  bool direct_port_io = false;
  bool port_driver_available = false;
  std::uint32_t modem_status = 0;
  std::uint32_t parallel_out = 0;  // image of the data register
  std::uint16_t parallel_in = 0;   // data register low, status register high
  std::int32_t bit_delay_count = 0;
  std::int32_t tx_value = 0;
  std::int32_t rx_value = 0;
  // A command ended part-way: the controller may still be inside it and
  // would take the next bytes as its own. The next handshake restarts the
  // controller through the reset line first.
  bool command_cut_off = false;
  // How a serial port's lines are driven; fixed at start-up.
  LineOptions line_options;
  // The open serial port's modem status is the driver's copy of the chip's
  // last report (PortLineMode::status_is_copy): each sample is proven
  // fresh through the adapter's loop-back (link/loop_back_proof.h).
  bool status_is_copy = false;
  // The running command compares every answer with what it sent (the boot
  // loader's echo): a stale sample shows as a mismatch, so no sample is
  // proven. Set by EchoCheckedAnswers.
  bool echo_checked = false;
  // The open serial port is a CH34x cable, some of which cannot hold a
  // break (PortLineMode::may_fake_break).
  bool may_fake_break = false;
};

}  // namespace orv::link
