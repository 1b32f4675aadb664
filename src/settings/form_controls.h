// Small operations on the settings form shared by the Read, the Write and
// the interlocks.
#pragma once

#include <string_view>

#include "ui/window.h"

namespace orv::settings {

inline constexpr std::string_view kOneSpace = " ";

// Blanks and disables what only the main settings hold (RC pulse widths,
// control speed, counters, signal tolerance, forward/reverse, RPM control)
// and disables Write, so that the form shows only what a model memory
// holds. `max_frequency_text` goes into the maximum-frequency field.
void BlankMainOnlyFields(ui::Window& window, std::string_view max_frequency_text);

// The StatusField set to one space and disabled, the window repainted: how
// a refused or failed command leaves it.
void ClearStatusField(ui::Window& window);

}  // namespace orv::settings
