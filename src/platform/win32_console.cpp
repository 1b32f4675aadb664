#include <windows.h>

#include "platform/console.h"

namespace orv::platform {

// Without a console (output to a pipe or a file) there is nothing to switch.
Utf8Console::Utf8Console()
    : previous_output_(::GetConsoleOutputCP()), previous_input_(::GetConsoleCP()) {
  if (previous_output_ != 0) ::SetConsoleOutputCP(CP_UTF8);
  if (previous_input_ != 0) ::SetConsoleCP(CP_UTF8);
}

Utf8Console::~Utf8Console() {
  if (previous_output_ != 0) ::SetConsoleOutputCP(previous_output_);
  if (previous_input_ != 0) ::SetConsoleCP(previous_input_);
}

}  // namespace orv::platform
