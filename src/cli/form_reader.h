// The settings form as data: what the main window shows after a Read, as
// JSON with named fields (cli/settings_fields.h) and as aligned text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "ui/window.h"

namespace orv::cli {

enum class FormSource { kMainSettings, kModelMemory };

// Every field, in a fixed order. A field the form leaves blank is null, and
// so is every field a model memory does not hold.
nlohmann::ordered_json ReadForm(const ui::Window& window, FormSource source);

// "label   value" lines, the labels as the window shows them; null shows "-".
std::string FormAsText(const nlohmann::ordered_json& form);

}  // namespace orv::cli
