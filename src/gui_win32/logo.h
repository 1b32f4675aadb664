// The logo of the main window's picture control, painted with GDI: a dark
// blue plate, a yellow flash and the name, as large as it fits.
#pragma once

#include "gui_win32/windows_api.h"

namespace orv::gui_win32 {

void PaintLogo(HDC dc, const RECT& box);

}  // namespace orv::gui_win32
