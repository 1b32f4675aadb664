// A change of the settings form, taken from a JSON file of fields (what
// `orventa read --json` prints and "Save Settings As..." stores) and from
// --set NAME=VALUE options on top, checked before anything talks to the
// controller.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::settings {

enum class EditTarget { kMainSettings, kModelMemory };

// Each set member is a value the form must show; unset leaves the form as
// the Read filled it. Ids are the controls of settings/settings_fields.h.
struct SettingsEdit {
  std::optional<int> low_voltage_radio;
  std::optional<int> battery_radio;
  std::optional<int> threshold_check;  // an automatic threshold box
  std::optional<double> threshold_volts;
  std::optional<int> lipo_count;
  std::vector<std::pair<int, bool>> switches;  // check boxes, RPM control last
  std::optional<int> control_speed;
  std::optional<int> startup_power;
  std::optional<int> brake_index;
  std::optional<int> timing_index;
  std::optional<int> chopping_radio;
  std::optional<int> tolerance_radio;
};

// The file's text as a JSON object of fields; nullopt with a reason.
std::optional<nlohmann::json> ParseFieldsFile(const std::string& text, std::string* error);
std::optional<nlohmann::json> LoadFieldsFile(const std::string& path, std::string* error);

// "NAME=VALUE"; VALUE is taken as JSON when it is JSON (12, true, null,
// "x"), else as a string (auto, switch_off).
std::optional<std::pair<std::string, nlohmann::json>> ParseSetOption(std::string_view option,
                                                                     std::string* error);

// Checks every field. A file may carry fields the target does not take
// (the shown-only fields of a Read, and the main-only fields when writing a
// model memory): they are ignored there, so a Read's output can be written
// back as it is; named with --set they are errors. null leaves a field as
// the Read filled it. On failure the reason names the field.
std::optional<SettingsEdit> MakeSettingsEdit(const nlohmann::json& file_fields,
                                             const std::vector<std::string>& set_options,
                                             EditTarget target, std::string* error);

}  // namespace orv::settings
