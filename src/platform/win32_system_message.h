// The system's own text of a Win32 error code, for the platform's messages.
#pragma once

#include <windows.h>

#include <string>

namespace orv::platform {

// FormatMessage's text of `code` without its trailing full stop and line
// end; "error N" when the system has none.
std::string SystemMessage(DWORD code);

}  // namespace orv::platform
