#include <windows.h>

#include "support/open_files.h"

namespace orv::testing {

// Every open file is a handle of the process.
int OpenFileDescriptors() {
  DWORD handles = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &handles);
  return static_cast<int>(handles);
}

}  // namespace orv::testing
