// What a run of the command line is given from outside: its streams, whether
// they are terminals, and (for tests) a ready machine to talk to.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/stop_signals.h"
#include "link/link.h"
#include "platform/platform.h"
#include "platform/serial_devices.h"
#include "ui/headless.h"

namespace orv::cli {

struct Environment {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  // Questions are asked on a terminal only; elsewhere they are answered
  // Cancel unless --yes.
  bool in_is_terminal = false;
  // The update's progress bar is drawn only on a terminal.
  bool err_is_terminal = false;
  // A machine to use instead of the real ports or --simulate; tests inject
  // an emulator on the virtual clock here.
  platform::Platform* platform = nullptr;
  // Set: replaces how the link makes a serial port's line backend (tests
  // plant faulty backends).
  link::Link::PortBackendFactory line_backend_factory = nullptr;
  // The user's ports.conf (COM names mapped to devices, under --port-device);
  // "" reads none.
  std::string ports_config = {};
  // Where `orventa ports` looks for the serial devices.
  platform::SysfsRoots sysfs = {};
  // SIGINT and SIGTERM as the run sees them; null: none reach it.
  const StopSignals* stop_signals = nullptr;
  // Set: gets every message box the run showed, in order, whether it went
  // to standard error or became the command's result (tests compare runs).
  std::vector<ui::DesktopEvent>* shown_boxes = nullptr;
};

}  // namespace orv::cli
