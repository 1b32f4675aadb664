// UTF-8 (the core's texts) to and from UTF-16 (the Win32 calls' texts): the
// platform's conversions, by their names in this layer.
#pragma once

#include "platform/win32_wide_text.h"

namespace orv::gui_win32 {

using platform::Narrow;
using platform::Widen;

}  // namespace orv::gui_win32
