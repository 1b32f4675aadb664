/*
 * Keeps the settings form consistent while the user clicks. OnCommand passes a control's id to its
 * handler, which changes check marks, enabled states and texts in the window and, for threshold,
 * battery and LiPo count, the shared FormState. CutoffModeClicked later sets the automatic boxes
 * from cutoff_threshold, so a handler that changes the automatic choice must store it there as
 * well as in the boxes. The threshold, battery and LiPo count handlers leave the form alone until
 * settings have been read.
 */
#include "settings/form_interlocks.h"

#include "protocol/parameter_map.h"
#include "resources/control_ids.h"
#include "settings/form_controls.h"
#include "settings/settings_texts.h"
#include "shell/text_format.h"

namespace orv::settings {
namespace {

using namespace orv::res;
using namespace orv::protocol;

constexpr std::string_view kNoFrequencyText = "         ";  // nine spaces
constexpr std::size_t kVoltsField = 9;
constexpr std::size_t kLipoCountField = 3;
constexpr int kLipoCountDigits = 3;
// The interlocks take a typed voltage only within this range, whatever the
// ControllerType; the Write checks each type's own range.
constexpr float kLowestVolts = 4.5f;
constexpr float kHighestVolts = 10.5f;

}  // namespace

// True means that the id belongs to an interlock, even when its handler then refused the click
// because no settings were read.
bool FormInterlocks::OnCommand(ui::Window& window, int id) {
  switch (id) {
    case kChop78Radio:
    case kChop156Radio:
      ChoppingClicked(window, id);
      return true;
    case kIgnoreRadio:
      IgnoreClicked(window);
      return true;
    case kReducePowerRadio:
    case kSwitchOffRadio:
      CutoffModeClicked(window, id);
      return true;
    case kNicdThresholdCheck:
      NicdThresholdClicked(window);
      return true;
    case kLipoThresholdCheck:
      LipoThresholdClicked(window);
      return true;
    case kNicdBatteryRadio:
      NicdBatteryClicked(window);
      return true;
    case kLipoBatteryRadio:
      LipoBatteryClicked(window);
      return true;
    case kLipoCountEdit:
      LipoCountChanged(window);
      return true;
    case kRpmControlCheck:
      RpmControlClicked(window);
      return true;
    default:
      return false;
  }
}

// Shows the message box itself when it fails, so a handler calls it once and then just returns.
bool FormInterlocks::SettingsRead() {
  if (form_.SettingsRead()) return true;
  shell_.Message(nullptr, text::kReadValuesFirst, text::kErrorBang);
  return false;
}

void FormInterlocks::ChoppingClicked(ui::Window& window, int id) {
  // These radios do not check themselves, so the handler sets one and clears the other.
  const int other = id == kChop78Radio ? kChop156Radio : kChop78Radio;
  window.CheckItem(id, true);
  window.CheckItem(other, false);
  // Without settings neither frequency stays chosen.
  if (!SettingsRead()) window.CheckItem(id, false);
}

// Leaves cutoff_threshold and the marks of the automatic boxes alone, so that CutoffModeClicked
// can bring the earlier choice back.
void FormInterlocks::IgnoreClicked(ui::Window& window) {
  window.CheckItem(kIgnoreRadio, true);
  window.CheckItem(kReducePowerRadio, false);
  window.CheckItem(kSwitchOffRadio, false);
  window.SetItemText(kFixedVoltageEdit, kOneSpace);
  window.EnableItem(kNicdThresholdCheck, false);
  window.EnableItem(kLipoThresholdCheck, false);
  window.EnableItem(kFixedVoltageEdit, false);
}

void FormInterlocks::CutoffModeClicked(ui::Window& window, int id) {
  for (int radio : {kIgnoreRadio, kReducePowerRadio, kSwitchOffRadio}) {
    window.CheckItem(radio, radio == id);
  }
  window.EnableItem(kNicdThresholdCheck, true);
  window.EnableItem(kLipoThresholdCheck, true);
  // With the NiCd box clear, the field may hold a typed voltage. It replaces the stored threshold
  // only if it converts for this ControllerType and lies within 4.5 to 10.5; a typed 12 leaves
  // cutoff_threshold as it was.
  if (!window.IsItemChecked(kNicdThresholdCheck)) {
    const std::string field = window.ItemText(kFixedVoltageEdit, kVoltsField);
    const float volts = FieldVolts(field);
    const std::optional<int> threshold = VoltsToThreshold(form_.ControllerType(), field);
    if (threshold && volts >= kLowestVolts && volts <= kHighestVolts) {
      form_.cutoff_threshold = *threshold;
    }
  }
  // The boxes follow the stored threshold, not the other way round: 255 ticks NiCd, 0 ticks LiPo,
  // and any other value clears both and opens the voltage field.
  const int threshold = form_.cutoff_threshold;
  window.CheckItem(kNicdThresholdCheck, threshold == kCutoffNicdAuto);
  window.CheckItem(kLipoThresholdCheck, threshold == kCutoffLipoAuto);
  window.EnableItem(kFixedVoltageEdit,
                    threshold != kCutoffNicdAuto && threshold != kCutoffLipoAuto);
}

void FormInterlocks::NicdThresholdClicked(ui::Window& window) {
  if (!SettingsRead()) return;  // the box keeps what the click gave it
  // The box has already toggled when this runs. Unticking only opens the voltage field:
  // cutoff_threshold stays at automatic, so a click on a low-voltage mode ticks the box again
  // unless an accepted voltage has been typed by then.
  if (!window.IsItemChecked(kNicdThresholdCheck)) {
    window.EnableItem(kFixedVoltageEdit, true);
    return;
  }
  window.EnableItem(kFixedVoltageEdit, false);
  window.SetItemText(kFixedVoltageEdit, kOneSpace);
  form_.cutoff_threshold = kCutoffNicdAuto;
  window.CheckItem(kLipoThresholdCheck, false);
  window.SetItemText(kLipoCountEdit, kOneSpace);
  // For other versions the battery radios stay as they are.
  if (IsType2x(form_.version_word)) window.CheckItem(kNicdBatteryRadio, true);
  window.Repaint();
}

void FormInterlocks::LipoThresholdClicked(ui::Window& window) {
  if (!SettingsRead()) return;
  // As with the NiCd box, unticking leaves cutoff_threshold unchanged.
  if (!window.IsItemChecked(kLipoThresholdCheck)) {
    window.EnableItem(kFixedVoltageEdit, true);
    return;
  }
  window.EnableItem(kFixedVoltageEdit, false);
  window.CheckItem(kNicdThresholdCheck, false);
  window.SetItemText(kFixedVoltageEdit, kOneSpace);
  window.CheckItem(kNicdBatteryRadio, false);
  form_.cutoff_threshold = kCutoffLipoAuto;
  window.Repaint();
}

// A click on the battery type already checked switches to the other one.
void FormInterlocks::NicdBatteryClicked(ui::Window& window) {
  if (!SettingsRead()) return;
  // Must be read before SelectBattery changes the radios. If NiCd was checked, the call becomes
  // lipo = true with the fields kept; if not, it becomes lipo = false with the fields blanked.
  const bool was_checked = window.IsItemChecked(kNicdBatteryRadio);
  SelectBattery(window, /*lipo=*/was_checked, /*blank_fields=*/!was_checked);
}

void FormInterlocks::LipoBatteryClicked(ui::Window& window) {
  if (!SettingsRead()) return;
  const bool was_checked = window.IsItemChecked(kLipoBatteryRadio);
  SelectBattery(window, /*lipo=*/!was_checked, /*blank_fields=*/!was_checked);
}

// Moves battery type and automatic threshold together, so that afterwards the radio and the box of
// one type are checked and those of the other are clear. The enabled state of the voltage field is
// not touched.
void FormInterlocks::SelectBattery(ui::Window& window, bool lipo, bool blank_fields) {
  form_.cutoff_threshold = lipo ? kCutoffLipoAuto : kCutoffNicdAuto;
  window.CheckItem(kNicdBatteryRadio, !lipo);
  if (blank_fields) {
    window.SetItemText(kFixedVoltageEdit, kOneSpace);
    window.SetItemText(kLipoCountEdit, kOneSpace);
  }
  window.CheckItem(kLipoBatteryRadio, lipo);
  window.CheckItem(kLipoThresholdCheck, lipo);
  window.CheckItem(kNicdThresholdCheck, !lipo);
  window.Repaint();
}

void FormInterlocks::LipoCountChanged(ui::Window& window) {
  if (!SettingsRead()) return;
  // Text that does not scan as a number counts as 0.
  form_.lipo_count =
      shell::ScanInt(window.ItemText(kLipoCountEdit, kLipoCountField), kLipoCountDigits)
          .value_or(0);
  // A count above 0 implies LiPo cells, so NiCd cannot stay chosen. Emptying the field gives 0 and
  // leaves the radio alone.
  if (form_.lipo_count > 0) window.CheckItem(kNicdBatteryRadio, false);
  window.Repaint();
}

void FormInterlocks::RpmControlClicked(ui::Window& window) {
  // Checking the box again leaves the field empty until the next Read.
  if (window.IsItemChecked(kRpmControlCheck)) return;
  // Reached only when the click has cleared the box.
  window.SetItemText(kMaxFrequencyField, kNoFrequencyText);
  window.EnableItem(kMaxFrequencyField, false);
}

}  // namespace orv::settings
