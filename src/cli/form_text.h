// The settings form of settings::ReadForm as aligned text, for `orventa read`.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace orv::cli {

// "label   value" lines, the labels as the window shows them; null shows "-".
std::string FormAsText(const nlohmann::ordered_json& form);

}  // namespace orv::cli
