/*
 * Carries out a SettingsEdit on the form through FormActions, which clicks, picks and types only
 * where something may need to change. The first control that refuses sets an error, and from then
 * on each further action does nothing, so the steps can be listed without checks between them.
 * What was done before the refusal stays in the form. The order of the steps matters, because a
 * click runs interlocks that change other fields.
 */
#include "settings/form_writer.h"

#include <cstdio>

#include "settings/settings_fields.h"

namespace orv::settings {
namespace {

// Switches travel as control ids, so the field name for an error message is looked up again here.
std::string_view NameOfControl(int id) {
  for (const SwitchField& field : kSwitches) {
    if (field.id == id) return field.name;
  }
  if (id == kRpmControl.id) return kRpmControl.name;
  return "?";
}

class FormActions {
 public:
  explicit FormActions(ui::Window& window) : window_(window) {}

  // Each action records the first refusal and skips everything after it.
  void SetCheck(std::string_view field, int id, bool checked) {
    // A click toggles a check box, so clicking one that is already right would undo it.
    if (!error_ && window_.IsItemChecked(id) != checked) Refused(field, window_.Click(id));
  }
  void Select(std::string_view field, int id) {
    // Skipping a checked radio is needed for the battery types, where a click on the one already
    // checked switches to the other.
    if (!error_ && !window_.IsItemChecked(id)) Refused(field, window_.Click(id));
  }
  // A pick from the list and typing change the control's content, as the
  // program's own calls do; the control must be enabled to take them.
  void Pick(std::string_view field, int combo, int index) {
    if (error_ || window_.ComboSelection(combo) == index) return;
    Refused(field, window_.IsItemEnabled(combo));
    if (!error_) window_.ComboSelect(combo, index);
  }
  void Type(std::string_view field, int id, const std::string& text) {
    if (error_) return;
    // Setting a text directly would also work on a disabled control, so the enabled state is
    // tested first to hold the edit to what a user could do.
    Refused(field, window_.IsItemEnabled(id));
    if (!error_) window_.SetItemText(id, text);
  }

  const std::optional<std::string>& error() const { return error_; }

 private:
  void Refused(std::string_view field, bool taken) {
    if (taken) return;
    error_ = "field '" + std::string(field) +
             "': the form does not take this change now (its control is disabled)";
  }

  ui::Window& window_;
  std::optional<std::string> error_;
};

std::string VoltsText(double volts) {
  char text[32];
  // The %g format drops trailing zeros: 7.0 is typed as "7" and 6.25 as "6.25".
  std::snprintf(text, sizeof text, "%g", volts);
  return text;
}

void ApplyThreshold(FormActions& act, const SettingsEdit& edit) {
  if (edit.threshold_check) {
    // If this clicks, the box's own handler already clears the other box. The loop below matters
    // when the wanted box was ticked beforehand and no handler ran.
    act.SetCheck(kThresholdName, *edit.threshold_check, true);
    for (const ChoiceField& other : kAutomaticThresholds) {
      if (other.id != *edit.threshold_check) act.SetCheck(kThresholdName, other.id, false);
    }
  }
  if (edit.threshold_volts) {
    // Unchecking an automatic box enables the fixed-voltage field.
    for (const ChoiceField& automatic : kAutomaticThresholds) {
      act.SetCheck(kThresholdName, automatic.id, false);
    }
    act.Type(kThresholdName, res::kFixedVoltageEdit, VoltsText(*edit.threshold_volts));
  }
}

}  // namespace

std::optional<std::string> ApplySettingsEdit(ui::Window& window, const SettingsEdit& edit) {
  FormActions act(window);
  for (const auto& [id, on] : edit.switches) act.SetCheck(NameOfControl(id), id, on);
  if (edit.tolerance_radio) act.Select(kToleranceName, *edit.tolerance_radio);
  if (edit.chopping_radio) act.Select(kChoppingName, *edit.chopping_radio);
  if (edit.timing_index) act.Pick(kTimingName, res::kTimingCombo, *edit.timing_index);
  if (edit.brake_index) act.Pick(kEmfBrakeName, res::kBrakeCombo, *edit.brake_index);
  if (edit.control_speed) {
    act.Type(kControlSpeed.name, kControlSpeed.id, std::to_string(*edit.control_speed));
  }
  if (edit.startup_power) {
    act.Type(kStartupPower.name, kStartupPower.id, std::to_string(*edit.startup_power));
  }
  if (edit.low_voltage_radio) act.Select(kLowVoltageName, *edit.low_voltage_radio);
  if (edit.battery_radio) act.Select(kBatteryTypeName, *edit.battery_radio);
  ApplyThreshold(act, edit);
  // Must follow the battery and threshold steps, because choosing a battery type or ticking the
  // NiCd box can blank this field.
  if (edit.lipo_count) {
    act.Type(kLipoCount.name, kLipoCount.id, std::to_string(*edit.lipo_count));
  }
  return act.error();
}

}  // namespace orv::settings
