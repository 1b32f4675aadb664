/*
 * Turns the settings form into JSON by asking the window for texts, check marks and list
 * selections, and looking up their names in the field tables. Small helpers each convert one kind
 * of control and give null when it shows nothing usable. ReadForm calls them in a fixed order,
 * which the ordered JSON type preserves, and replaces main-only values by null for a model memory.
 * It only reads the window.
 */
#include "settings/form_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

#include "settings/settings_fields.h"
#include "shell/text_format.h"

namespace orv::settings {
namespace {

using nlohmann::ordered_json;

constexpr std::size_t kMaxFieldChars = 256;

// Trimming makes a field blanked with one space come out empty, which Number and the version field
// then turn into null.
std::string FieldText(const ui::Window& window, int id) {
  return shell::TrimBlanks(window.ItemText(id, kMaxFieldChars));
}

// A field's number, with a decimal comma taken as a point; null for a text
// that is not wholly a number.
ordered_json Number(const std::string& text, bool whole) {
  // Without this check an empty text would pass as 0: strtod converts nothing and leaves end at
  // the start, which here is also the end.
  if (text.empty()) return nullptr;
  std::string plain = text;
  std::replace(plain.begin(), plain.end(), ',', '.');
  char* end = nullptr;
  const double value = std::strtod(plain.c_str(), &end);
  // Leftover characters make the whole text no number: "7,4" gives 7.4, while "7.4V" stops at the
  // V and gives null.
  if (end != plain.c_str() + plain.size()) return nullptr;
  // The cast drops a fraction, so "7.9" becomes 7.
  if (whole) return static_cast<int>(value);
  return value;
}

// The first checked control in table order wins; none checked gives null.
ordered_json Choice(const ui::Window& window, std::span<const ChoiceField> choices) {
  for (const ChoiceField& choice : choices) {
    if (window.IsItemChecked(choice.id)) return std::string(choice.name);
  }
  return nullptr;
}

// A selection that matches no table entry, such as an empty one, gives null.
ordered_json Combo(const ui::Window& window, int id, std::span<const ComboChoice> items) {
  const int selection = window.ComboSelection(id);
  for (const ComboChoice& item : items) {
    if (item.index == selection) return std::string(item.name);
  }
  return nullptr;
}

ordered_json Threshold(const ui::Window& window) {
  // A ticked automatic box takes precedence over whatever the voltage field holds.
  ordered_json automatic = Choice(window, kAutomaticThresholds);
  if (!automatic.is_null()) return automatic;
  return Number(FieldText(window, res::kFixedVoltageEdit), false);
}

ordered_json Shown(const ui::Window& window, std::span<const ShownField> fields, bool whole) {
  ordered_json group = ordered_json::object();
  for (const ShownField& field : fields) {
    group[std::string(field.name)] = Number(FieldText(window, field.id), whole);
  }
  return group;
}

}  // namespace

ordered_json ReadForm(const ui::Window& window, FormSource source) {
  const bool main = source == FormSource::kMainSettings;
  // The argument is evaluated either way, so the controls are read for a memory too and the result
  // is dropped. A group becomes one null, not an object of nulls.
  auto main_only = [main](ordered_json value) { return main ? value : ordered_json(nullptr); };

  ordered_json form = ordered_json::object();
  // The version stays a string, since it is a label and not a figure to calculate with.
  const std::string version = FieldText(window, kVersion.id);
  form[std::string(kVersion.name)] =
      version.empty() ? ordered_json(nullptr) : ordered_json(version);
  form[std::string(kBatteryTypeName)] = Choice(window, kBatteryTypes);
  form[std::string(kLipoCount.name)] = Number(FieldText(window, kLipoCount.id), true);
  form[std::string(kLowVoltageName)] = Choice(window, kLowVoltageModes);
  form[std::string(kThresholdName)] = Threshold(window);
  for (const SwitchField& field : kSwitches) {
    const bool checked = window.IsItemChecked(field.id);
    form[std::string(field.name)] = field.main_only ? main_only(checked) : ordered_json(checked);
  }
  form[std::string(kPulseGroup)] = main_only(Shown(window, kPulses, false));
  form[std::string(kControlSpeed.name)] =
      main_only(Number(FieldText(window, kControlSpeed.id), true));
  form[std::string(kStartupPower.name)] = Number(FieldText(window, kStartupPower.id), true);
  form[std::string(kEmfBrakeName)] = Combo(window, res::kBrakeCombo, kBrakes);
  form[std::string(kTimingName)] = Combo(window, res::kTimingCombo, kTimings);
  form[std::string(kChoppingName)] = Choice(window, kChoppingFrequencies);
  form[std::string(kToleranceName)] = main_only(Choice(window, kSignalTolerances));
  form[std::string(kRpmControl.name)] = main_only(window.IsItemChecked(kRpmControl.id));
  form[std::string(kMaxFrequency.name)] =
      main_only(Number(FieldText(window, kMaxFrequency.id), true));
  form[std::string(kCounterGroup)] = main_only(Shown(window, kCounters, true));
  return form;
}

}  // namespace orv::settings
