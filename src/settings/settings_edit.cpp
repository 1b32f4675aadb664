/*
 * Turns named JSON fields, from a file and from NAME=VALUE options, into a SettingsEdit of control
 * ids, list indexes and numbers. MakeSettingsEdit merges both sources by name, drops or refuses
 * what the target cannot take, and passes the rest to TakeField, which picks the check for each
 * name. The first failure ends the work with a message in *error and no edit, so a caller never
 * gets half of one. The window is not involved: the result is applied elsewhere.
 */
#include "settings/settings_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <unordered_map>

#include "settings/settings_fields.h"
#include "shell/bounded_file.h"
#include "ui/utf8.h"

namespace orv::settings {
namespace {

using nlohmann::json;

// No settings file has a reason to be larger.
constexpr std::size_t kMaxFieldsFileBytes = 1 << 20;
// Of a string value, a message shows no more than this many characters.
constexpr std::size_t kShownChars = 40;

// Refers to a value without owning it, so the JSON behind it must outlive this entry. The flag
// decides whether a field that cannot be written is skipped or refused.
struct Given {
  const json* value = nullptr;  // in the file's fields or the parsed options
  bool from_option = false;
};

std::string Quoted(std::string_view name) {
  return "field '" + ui::EscapedForDisplay(name) + "'";
}

// A value as a message shows it: scalars as JSON, long or not UTF-8 strings
// cut and escaped, arrays and objects by their kind only, so that no value
// is printed whole, however long or deep.
std::string Shown(const json& value) {
  if (value.is_array()) return "an array";
  if (value.is_object()) return "an object";
  if (!value.is_string()) return value.dump();
  const std::string& text = value.get_ref<const std::string&>();
  const std::string start = ui::Utf8Prefix(text, kShownChars);
  // The comparison uses the unescaped prefix, so only a real cut adds the dots: a plain text of 50
  // letters shows its first 40 and then the dots.
  return "\"" + ui::EscapedForDisplay(start) + (start.size() < text.size() ? "...\"" : "\"");
}

template <typename Item>
std::string Names(std::span<const Item> items) {
  std::string names;
  for (const Item& item : items) {
    if (!names.empty()) names += ", ";
    names += item.name;
  }
  return names;
}

// ReadForm puts these into each file it makes, but a SettingsEdit has no place for them.
bool IsShownOnly(std::string_view name) {
  return name == kVersion.name || name == kMaxFrequency.name || name == kPulseGroup ||
         name == kCounterGroup;
}

// Has to agree with the fields ReadForm sets to null for a model memory. Those that are also
// shown-only are caught by IsShownOnly.
bool IsMainOnly(std::string_view name) {
  if (name == kControlSpeed.name || name == kToleranceName || name == kRpmControl.name) {
    return true;
  }
  for (const SwitchField& field : kSwitches) {
    if (field.main_only && name == field.name) return true;
  }
  return false;
}

// The checks of one field; each returns false with *error set.
class FieldChecker {
 public:
  FieldChecker(std::string_view name, const json& value, std::string* error)
      : name_(name), value_(value), error_(error) {}

  // Looks the text up by name and stores the number that `member` points to: the control id for a
  // radio or box, the list index for a combo. A value that is no string fails with the same list
  // of names.
  template <typename Item>
  bool Choice(std::span<const Item> items, int Item::*member, std::optional<int>* out) {
    if (value_.is_string()) {
      for (const Item& item : items) {
        if (value_.get<std::string>() == item.name) {
          *out = item.*member;
          return true;
        }
      }
    }
    return Fail(Shown(value_) + " is not one of " + Names(items));
  }

  bool Boolean(bool* out) {
    if (!value_.is_boolean()) return Fail("expected true or false, got " + Shown(value_));
    *out = value_.get<bool>();
    return true;
  }

  bool Integer(const NumberField& field, std::optional<int>* out) {
    // The JSON type counts, not the value: 3 passes, 3.0 is a floating-point number and is
    // refused.
    if (!value_.is_number_integer()) return Fail("expected a whole number, got " + Shown(value_));
    const long long number = value_.get<long long>();
    // The range is tested on the wide type, before the value is narrowed to int.
    if (number < field.min || number > field.max) {
      return Fail(Shown(value_) + " is out of range " + std::to_string(field.min) + ".." +
                  std::to_string(field.max));
    }
    *out = static_cast<int>(number);
    return true;
  }

  bool Timing(std::optional<int>* out) {
    if (value_.is_number()) {
      for (const ComboChoice& item : kTimings) {
        // Items with negative degrees have no angle and can be chosen by name only. The small
        // tolerance lets 12 and 12.0 match the same item.
        if (item.degrees >= 0 && std::fabs(value_.get<double>() - item.degrees) < 1e-9) {
          *out = item.index;
          return true;
        }
      }
      return Fail(Shown(value_) + " is not one of " + Names<ComboChoice>(kTimings));
    }
    // Anything but a number is matched by name, which works for each item of the list.
    return Choice<ComboChoice>(kTimings, &ComboChoice::index, out);
  }

  bool Threshold(SettingsEdit* edit) {
    if (value_.is_number()) {
      const double volts = value_.get<double>();
      // Written as a negated "inside" test, so a value that compares false with everything, like
      // NaN, is refused too.
      if (!(volts >= kMinCutoffVolts && volts <= kMaxCutoffVolts)) {
        char range[64];
        std::snprintf(range, sizeof range, " V is out of range %.1f..%.1f V", kMinCutoffVolts,
                      kMaxCutoffVolts);
        return Fail(Shown(value_) + range);
      }
      // One value fills either threshold_volts or threshold_check, so a single edit does not carry
      // both.
      edit->threshold_volts = volts;
      return true;
    }
    if (!value_.is_string()) {
      return Fail("expected a voltage or one of " + Names<ChoiceField>(kAutomaticThresholds) +
                  ", got " + Shown(value_));
    }
    return Choice<ChoiceField>(kAutomaticThresholds, &ChoiceField::id, &edit->threshold_check);
  }

  bool Fail(const std::string& reason) {
    *error_ = Quoted(name_) + ": " + reason;
    return false;
  }

 private:
  std::string_view name_;
  const json& value_;
  std::string* error_;
};

// Expects the caller to have removed null values and the shown-only names; the latter have no
// branch here and would end as "no such field".
bool TakeField(std::string_view name, const json& value, SettingsEdit* edit, std::string* error) {
  FieldChecker check(name, value, error);
  if (name == kBatteryTypeName) {
    return check.Choice<ChoiceField>(kBatteryTypes, &ChoiceField::id, &edit->battery_radio);
  }
  if (name == kLowVoltageName) {
    return check.Choice<ChoiceField>(kLowVoltageModes, &ChoiceField::id, &edit->low_voltage_radio);
  }
  if (name == kThresholdName) return check.Threshold(edit);
  if (name == kChoppingName) {
    return check.Choice<ChoiceField>(kChoppingFrequencies, &ChoiceField::id, &edit->chopping_radio);
  }
  if (name == kToleranceName) {
    return check.Choice<ChoiceField>(kSignalTolerances, &ChoiceField::id, &edit->tolerance_radio);
  }
  if (name == kEmfBrakeName) {
    return check.Choice<ComboChoice>(kBrakes, &ComboChoice::index, &edit->brake_index);
  }
  if (name == kTimingName) return check.Timing(&edit->timing_index);
  if (name == kLipoCount.name) return check.Integer(kLipoCount, &edit->lipo_count);
  if (name == kControlSpeed.name) return check.Integer(kControlSpeed, &edit->control_speed);
  if (name == kStartupPower.name) return check.Integer(kStartupPower, &edit->startup_power);
  for (const SwitchField& field : kSwitches) {
    if (name != field.name) continue;
    bool on = false;
    if (!check.Boolean(&on)) return false;
    // Switches are collected in the order they arrive, and ApplySettingsEdit clicks them in that
    // order.
    edit->switches.emplace_back(field.id, on);
    return true;
  }
  if (name == kRpmControl.name) {
    bool on = false;
    if (!check.Boolean(&on)) return false;
    edit->switches.emplace_back(kRpmControl.id, on);
    return true;
  }
  return check.Fail("no such field");
}

}  // namespace

std::optional<json> ParseFieldsFile(const std::string& text, std::string* error) {
  // With exceptions switched off, a syntax error comes back as a discarded value, which the next
  // test catches.
  json fields = json::parse(text, nullptr, false);
  if (fields.is_discarded()) {
    *error = "is no JSON";
    return std::nullopt;
  }
  if (!fields.is_object()) {
    *error = "must hold a JSON object of fields, not " + std::string(fields.type_name());
    return std::nullopt;
  }
  return fields;
}

std::optional<json> LoadFieldsFile(const std::string& path, std::string* error) {
  // Files over 1 << 20 = 1048576 bytes are not accepted. The error text of this step is passed on
  // as it is.
  const std::optional<std::string> text = shell::ReadFileAtMost(path, kMaxFieldsFileBytes, error);
  if (!text) return std::nullopt;
  std::optional<json> fields = ParseFieldsFile(*text, error);
  // The parser's messages begin with a verb, so the path in front completes them: "settings.json:
  // is no JSON".
  if (!fields) *error = path + ": " + *error;
  return fields;
}

std::optional<std::pair<std::string, json>> ParseSetOption(std::string_view option,
                                                           std::string* error) {
  // Only the first equals sign splits, so the value may contain more of them: "a=b=c" gives the
  // name "a" and the text "b=c".
  const std::size_t equals = option.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    *error = "--set " + ui::EscapedForDisplay(option) + ": expected NAME=VALUE";
    return std::nullopt;
  }
  const std::string name(option.substr(0, equals));
  const std::string text(option.substr(equals + 1));
  json value = json::parse(text, nullptr, false);
  // A text that is no JSON is taken as a plain string, which saves the user the quotes: 5 becomes
  // a number, true a boolean and ignore the string "ignore".
  if (value.is_discarded()) value = text;
  return std::make_pair(name, value);
}

std::optional<SettingsEdit> MakeSettingsEdit(const json& file_fields,
                                             const std::vector<std::string>& set_options,
                                             EditTarget target, std::string* error) {
  // The file's fields, in the file's order, then the options over them.
  // Values are referred to, not copied: a file's value may be deep.
  std::vector<std::pair<std::string, Given>> given;
  // Maps each name to its index in `given`, so that the vector keeps the order while a repeated
  // name is still found.
  std::unordered_map<std::string, std::size_t> place;
  auto put = [&given, &place](const std::string& name, Given value) {
    // given.size() is the index the new entry is about to get; for a known name try_emplace
    // changes nothing and returns the old place.
    const auto [known, added] = place.try_emplace(name, given.size());
    if (added) {
      given.emplace_back(name, value);
    } else {
      // The later value wins but keeps the earlier position, and it brings its own from_option
      // flag along. An option thus replaces a file's field, and a second option with the same name
      // replaces the first.
      given[known->second].second = value;
    }
  };
  if (file_fields.is_object()) {
    for (auto it = file_fields.begin(); it != file_fields.end(); ++it) put(it.key(), {&*it, false});
  }
  std::vector<json> option_values;
  option_values.reserve(set_options.size());  // stays in place while `given` points into it
  for (const std::string& option : set_options) {
    std::optional<std::pair<std::string, json>> parsed = ParseSetOption(option, error);
    if (!parsed) return std::nullopt;
    option_values.push_back(std::move(parsed->second));
    // Only the value was moved out of `parsed`, so the name is still intact here.
    put(parsed->first, {&option_values.back(), true});
  }

  SettingsEdit edit;
  bool ignore_mode = false;
  bool threshold_given = false;
  for (const auto& [name, field] : given) {
    const bool shown_only = IsShownOnly(name);
    const bool not_in_memory = target == EditTarget::kModelMemory && IsMainOnly(name);
    if (shown_only || not_in_memory) {
      // A saved file holds these fields as a matter of course, so they are passed over in silence;
      // someone who names one in an option is told that it has no effect.
      if (!field.from_option) continue;
      *error = Quoted(name) + (shown_only ? ": is shown by a Read and cannot be written"
                                          : ": is not kept in a model memory");
      return std::nullopt;
    }
    // Null means "leave as it is". An option NAME=null therefore cancels the file's value for that
    // field.
    if (field.value->is_null()) continue;
    if (!TakeField(name, *field.value, &edit, error)) return std::nullopt;
    // Names are unique in `given`, so each of these flags is decided by the one value that counts
    // after merging.
    if (name == kLowVoltageName) ignore_mode = *field.value == "ignore";
    if (name == kThresholdName) threshold_given = true;
  }
  // Choosing "ignore" blanks the voltage field and disables the threshold boxes, so a threshold in
  // the same edit could not be entered. Checked after the loop because the two fields may come in
  // either order; the mode the form shows at present plays no part.
  if (ignore_mode && threshold_given) {
    *error = Quoted(kThresholdName) + ": has no effect while " + Quoted(kLowVoltageName) +
             " is \"ignore\"";
    return std::nullopt;
  }
  // RPM control goes last: its box does not change the others.
  std::stable_partition(edit.switches.begin(), edit.switches.end(),
                        [](const auto& s) { return s.first != kRpmControl.id; });
  return edit;
}

}  // namespace orv::settings
