/*
 * Turns the settings form, given as JSON with named fields, into rows of label and text and aligns
 * them. Every row passes through one helper, which writes "-" for null and otherwise calls the
 * renderer chosen for that field. Renderers turn stored names back into window captions, format
 * numbers or write yes and no. The order of the calls in FormAsText fixes the order of the rows,
 * whatever the order in the JSON.
 */
#include "cli/form_text.h"

#include <cstdio>
#include <span>
#include <string_view>

#include "cli/text_table.h"
#include "settings/settings_fields.h"
#include "shell/text_format.h"

namespace orv::cli {

using namespace orv::settings;
using nlohmann::ordered_json;

namespace {

std::string CaptionOf(const ordered_json& value, std::span<const ChoiceField> choices) {
  for (const ChoiceField& choice : choices) {
    if (value == choice.name) return std::string(choice.caption);
  }
  // A value that matches no choice is shown as raw JSON, so an unknown string appears with its
  // quotes.
  return value.dump();
}

std::string CaptionOf(const ordered_json& value, std::span<const ComboChoice> items) {
  for (const ComboChoice& item : items) {
    // Combo captions are trimmed, unlike the captions in the overload above.
    if (value == item.name) return shell::TrimBlanks(item.caption);
  }
  return value.dump();
}

std::string Formatted(const char* format, double value) {
  // A longer result would be cut to 63 characters, not written past the buffer.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string YesNo(const ordered_json& value) {
  return value.get<bool>() ? "yes" : "no";
}

// A missing field reads the same as a null one. The null is static because the caller gets a
// reference that must outlive this call.
const ordered_json& At(const ordered_json& form, std::string_view name) {
  static const ordered_json kNull;
  auto it = form.find(std::string(name));
  return it == form.end() ? kNull : *it;
}

}  // namespace

std::string FormAsText(const ordered_json& form) {
  TextRows rows;
  auto add = [&rows](std::string_view label, const ordered_json& value, auto render) {
    // The renderer runs only for a value that is not null, so renderers can call get<bool> or
    // get<double> without testing for null.
    rows.emplace_back(std::string(label), value.is_null() ? std::string("-") : render(value));
  };
  auto plain = [](const ordered_json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
  };

  add(kVersion.caption, At(form, kVersion.name), plain);
  add("Battery Typ", At(form, kBatteryTypeName),
      [](const ordered_json& v) { return CaptionOf(v, kBatteryTypes); });
  add(kLipoCount.caption, At(form, kLipoCount.name), plain);
  add("Low Voltage Protection", At(form, kLowVoltageName),
      [](const ordered_json& v) { return CaptionOf(v, kLowVoltageModes); });
  // The threshold is either a number, where 9 gives "9.0 Volt", or the name of an automatic
  // choice.
  add("cut-off threshold", At(form, kThresholdName), [](const ordered_json& v) {
    return v.is_number() ? Formatted("%.1f Volt", v.get<double>())
                         : CaptionOf(v, kAutomaticThresholds);
  });
  for (const SwitchField& field : kSwitches) add(field.caption, At(form, field.name), YesNo);
  const ordered_json& pulses = At(form, kPulseGroup);
  for (const ShownField& field : kPulses) {
    // When the whole group is null, each of its rows still appears, with "-".
    add(field.caption, pulses.is_null() ? pulses : At(pulses, field.name),
        [](const ordered_json& v) { return Formatted("%1.2f", v.get<double>()); });
  }
  add(kControlSpeed.caption, At(form, kControlSpeed.name), plain);
  add(kStartupPower.caption, At(form, kStartupPower.name), plain);
  add("EMF brake", At(form, kEmfBrakeName),
      [](const ordered_json& v) { return CaptionOf(v, kBrakes); });
  add("timing", At(form, kTimingName),
      [](const ordered_json& v) { return CaptionOf(v, kTimings); });
  add("Chopping Frequency", At(form, kChoppingName),
      [](const ordered_json& v) { return CaptionOf(v, kChoppingFrequencies); });
  add("Signal Tolerance (receiver)", At(form, kToleranceName),
      [](const ordered_json& v) { return CaptionOf(v, kSignalTolerances); });
  add(kRpmControl.caption, At(form, kRpmControl.name), YesNo);
  add(kMaxFrequency.caption, At(form, kMaxFrequency.name), plain);
  const ordered_json& counters = At(form, kCounterGroup);
  for (const ShownField& field : kCounters) {
    add("Cut Off: " + std::string(field.caption),
        counters.is_null() ? counters : At(counters, field.name), plain);
  }

  return AlignedText(rows);
}

}  // namespace orv::cli
