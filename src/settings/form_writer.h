// Puts a settings change into the main window's form the way a user does:
// clicks, typing and picks, so that the form's own handlers (the interlocks)
// run on each of them exactly as when the user makes them. `orventa write`
// and the window's "Load Settings..." fill the form this way.
//
// Radio buttons and check boxes are clicked only when their state must
// change (the program-checked radios do not check themselves; check boxes
// toggle). The order gives the intended form: the plain check boxes and
// choices first, then the low-voltage mode, whose click enables and sets
// the threshold boxes, then the battery type, whose click sets an automatic
// threshold, then the threshold itself, then the LiPo count.
#pragma once

#include <optional>
#include <string>

#include "settings/settings_edit.h"
#include "ui/window.h"

namespace orv::settings {

// nullopt when every action was taken; else the reason, naming the field
// whose control would not take it.
std::optional<std::string> ApplySettingsEdit(ui::Window& window, const SettingsEdit& edit);

}  // namespace orv::settings
