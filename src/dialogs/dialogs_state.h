// The service dialogs' part of the program-wide state.
#pragma once

#include <cstdint>

#include "shell/setup_file.h"

namespace orv::dialogs {

struct DialogsState {
  // Cell 13 as the last successful Lock Functions Read found it; a Write
  // changes bits 0 and 1 of it and carries the others through.
  std::uint8_t lock_byte = 0;
  // Pole count and gear ratio as last loaded from the setup file; kept when
  // the file cannot be opened.
  shell::MotorData motor;
};

}  // namespace orv::dialogs
