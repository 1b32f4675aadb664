// The Windows headers as this layer uses them: Unicode calls only, no
// min/max macros, and no MessageBox macro, which would rename
// ui::Desktop::MessageBox. Include them only through this file.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef UNICODE
#define UNICODE
#endif

#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>

#undef MessageBox
