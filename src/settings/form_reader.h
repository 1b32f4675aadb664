// The settings form as data: what the main window shows, as JSON with named
// fields (settings/settings_fields.h). `orventa read --json` prints it and
// the window's "Save Settings As..." stores it.
#pragma once

#include <nlohmann/json.hpp>

#include "ui/window.h"

namespace orv::settings {

enum class FormSource { kMainSettings, kModelMemory };

// Every field, in a fixed order. A field the form leaves blank is null, and
// so is every field a model memory does not hold.
nlohmann::ordered_json ReadForm(const ui::Window& window, FormSource source);

}  // namespace orv::settings
