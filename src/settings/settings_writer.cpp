/*
 * Checks the settings form, turns it into a list of cell and value pairs, and sends them one by
 * one to the main settings or a model memory. WriteSettings runs the steps: the checks come first
 * and may update form_, TakeValues gathers the numbers and choices, and only then is the
 * connection made. CellsToWrite then fixes the order and WriteCells sends. What the last Read left
 * in form_ fills in for choices the form does not show, so a Write needs a Read before it.
 */
#include "settings/settings_writer.h"

#include <array>
#include <string>

#include "resources/control_ids.h"
#include "settings/form_controls.h"
#include "settings/settings_texts.h"
#include "shell/text_format.h"

namespace orv::settings {
namespace {

using namespace orv::res;
using namespace orv::protocol;

constexpr std::string_view kNoFrequencyText = "             ";  // thirteen spaces

// Field widths of the numbers taken from the form.
constexpr int kNumberDigits = 3;        // "%3d"
constexpr std::size_t kShortField = 3;  // LiPo count, counters
constexpr std::size_t kSpeedField = 4;  // control speed
constexpr std::size_t kLongField = 9;   // startup power, fixed voltage

// The lower bound has a second use in CheckLipoCount: a count below it cannot serve the automatic
// LiPo threshold.
constexpr int kMinLipoCount = 2;
constexpr int kMaxLipoCount = 5;

// The accepted fixed cut-off voltage per ControllerType, compared in single
// precision as the field's value is.
struct VoltageRange {
  int type;
  // Both bounds are themselves accepted: with 5.5 to 20.0, a field of 5.5 passes and 21 is
  // refused.
  float low;
  float high;
  const char* refusal;
};
constexpr std::array<VoltageRange, 3> kVoltageRanges = {{
    {kControllerType20, 4.5f, 10.5f, text::kVoltageLimit20},
    {kControllerType21, 5.7f, 10.5f, text::kVoltageLimit20},
    {kControllerType40, 5.5f, 20.0f, text::kVoltageLimit40},
}};

// Null means that the type has no fixed voltage range. The pointer leads into the constant table,
// so it stays valid.
const VoltageRange* RangeOf(int controller_type) {
  for (const VoltageRange& range : kVoltageRanges) {
    if (range.type == controller_type) return &range;
  }
  return nullptr;
}

struct Choice {
  int id;
  int value;
};
constexpr std::array<Choice, 3> kLowVoltageChoices = {{
    {kIgnoreRadio, kLowVoltageIgnore},
    {kReducePowerRadio, kLowVoltageReducePower},
    {kSwitchOffRadio, kLowVoltageSwitchOff},
}};
constexpr std::array<Choice, 3> kToleranceChoices = {{
    {kToleranceSmallRadio, kToleranceSmall},
    {kToleranceMediumRadio, kToleranceMedium},
    {kToleranceHighRadio, kToleranceHigh},
}};
// Index i means the same counter here, in kCounterCells and in CellValues::counters. Reordering
// one array alone would write counts to the wrong cells.
constexpr std::array<int, 3> kCounterFields = {kTransmitterCounterField, kOvertempCounterField,
                                               kUndervoltageCounterField};
constexpr std::array<int, 3> kCounterCells = {kTransmitterCounterCell, kOvertempCounterCell,
                                              kUndervoltageCounterCell};

// The value of the checked button; `as_read` when none is checked.
std::optional<int> CheckedChoiceOr(const ui::Window& window, const std::array<Choice, 3>& choices,
                                   std::optional<int> as_read) {
  // The first checked button in table order wins.
  for (const Choice& choice : choices) {
    if (window.IsItemChecked(choice.id)) return choice.value;
  }
  return as_read;
}

// Gives nullopt when the field holds no number, which callers treat differently: CheckLipoCount
// keeps the old count, TakeValues refuses.
std::optional<int> FieldNumber(const ui::Window& window, int id, std::size_t max_chars) {
  return shell::ScanInt(window.ItemText(id, max_chars), kNumberDigits);
}

// A missing number counts as out of range, so callers may dereference the value once this returns
// true.
bool InPowerRange(std::optional<int> value) {
  return value && *value >= kMinPower && *value <= kMaxPower;
}

// "cells 18, 11 written" for cells [from, to); "" when there are none.
std::string CellList(std::string_view head, const std::vector<SettingsWriter::CellWrite>& cells,
                     std::size_t from, std::size_t to, std::string_view tail) {
  if (from >= to) return {};
  std::string text(head);
  for (std::size_t i = from; i < to; ++i) {
    // Compared with `from`, not 0: the list of unwritten cells starts in the middle of the vector
    // and must not begin with a comma.
    if (i > from) text += ", ";
    text += std::to_string(cells[i].cell);
  }
  return text + std::string(tail);
}

}  // namespace

// The box belongs to the form's window; the status field is cleared after it.
void SettingsWriter::RefuseOwned(ui::Window& window, const char* text) {
  shell_.Message(&window, text, text::kErrorBang);
  ClearStatusField(window);
}

// Same as RefuseOwned, but the box has no owner window.
void SettingsWriter::RefuseUnowned(ui::Window& window, const char* text) {
  shell_.Message(nullptr, text, text::kErrorBang);
  ClearStatusField(window);
}

void SettingsWriter::WriteSettings(ui::Window& window, Block target) {
  // ReportFailure reaches the status field through the shell's current window, so this must come
  // before the first failure.
  shell_.SetCurrentWindow(&window);
  // The main-only fields are blanked before the memory support test, so they are blank even when
  // the controller has no memories.
  if (target != Block::kMain) {
    BlankMainOnlyFields(window, kNoFrequencyText);
    if (!HasModelMemories(form_.version_word)) {
      shell_.SetErrorText(text::kNoMemories);
      shell_.ReportFailure();
      return;
    }
  }
  // Other controller types skip this check and leave form_.lipo_count untouched.
  if (form_.ControllerType() == kControllerType40 && !CheckLipoCount(window)) return;
  // An empty selection passes CheckRpmControl and is refused later in TakeValues.
  const int brake = window.ComboSelection(kBrakeCombo);
  if (!CheckRpmControl(window, brake)) return;
  if (!SettleCutoffThreshold(window)) return;
  if (window.IsItemChecked(kChop156Radio) && form_.clock_mhz == kClock8Mhz) {
    RefuseOwned(window, text::kChopping156At8Mhz);
    return;
  }
  // Must stay behind SettleCutoffThreshold, which lets an unread form with an unknown controller
  // type through and relies on this check to stop it.
  if (!form_.SettingsRead()) {
    RefuseUnowned(window, text::kReadValuesFirst);
    return;
  }
  CellValues values;
  if (!TakeValues(window, target, values)) return;

  // Returns without a message here; the status field has not been changed yet at this point.
  if (protocol_.ConnectSetup() != 0) return;
  window.Repaint();
  window.SetItemText(kStatusField, text::kWriting);
  window.EnableItem(kStatusField, true);
  window.Repaint();
  // Memory 2 may be written only when memory 1 holds something. The test reads a cell, so it
  // cannot move ahead of the connection.
  if (target == Block::kMemory2 &&
      protocol_.ReadCell(BlockCell(Block::kMemory1, Slot::kChoppingCode)) == kEmptyMemory) {
    shell_.SetErrorText(text::kMemory1First);
    shell_.ReportFailure();
    return;
  }
  // CellsToWrite looks at the check boxes again here, after the connection was made, while the
  // numbers come from the values taken earlier.
  if (WriteCells(CellsToWrite(window, target, values)) != 0) {
    ClearStatusField(window);
    return;
  }
  window.SetItemText(kStatusField, text::kDone);
  window.EnableItem(kStatusField, false);
  window.Repaint();
  shell_.desktop().Beep();
}

// Keeps the count in form_ and refuses one that is out of range, or one that is missing although
// the LiPo threshold needs it.
bool SettingsWriter::CheckLipoCount(ui::Window& window) {
  if (std::optional<int> count = FieldNumber(window, kLipoCountEdit, kShortField)) {
    // Stored before the range test, so a refused count of 7 stays in form_ and still applies if
    // the field is later emptied.
    form_.lipo_count = *count;
  }
  const int count = form_.lipo_count;
  // Zero or less means no count given and passes here; 1 and 6 are refused.
  if (count > 0 && (count < kMinLipoCount || count > kMaxLipoCount)) {
    shell_.Message(nullptr, text::kLipoCountRange, text::kErrorUpper);
    return false;
  }
  // Only counts of zero or less get this far below the minimum, since 1 was refused above.
  if (count < kMinLipoCount && window.IsItemChecked(kLipoThresholdCheck)) {
    shell_.Message(nullptr, text::kLipoCountMissing, text::kErrorUpper);
    return false;
  }
  return true;
}

// Tests the settings that cannot go together with rpm control and shows just the first conflict
// found, so the order of the branches decides which message appears.
bool SettingsWriter::CheckRpmControl(ui::Window& window, int brake) {
  if (!window.IsItemChecked(kRpmControlCheck)) return true;
  const char* refusal = nullptr;
  // No selection is not taken as a brake; the missing choice has its own refusal in TakeValues.
  if (brake != ui::kNoSelection && brake != kBrakeOffItem) {
    refusal = text::kRpmWithBrake;
  } else if (window.IsItemChecked(kOvertempCheck)) {
    refusal = text::kRpmWithOvertemp;
  } else if (window.IsItemChecked(kSwitchOffRadio)) {
    refusal = text::kRpmWithSwitchOff;
  } else if (form_.rpm_control_value == 0 || form_.rpm_control_value > kRpmControlValueLimit) {
    // The controller value for the speed must already be in form_: zero means none, and one above
    // the limit is treated the same way.
    refusal = text::kRpmValuesMissing;
  } else if (window.IsItemChecked(kReducePowerRadio) &&
             RefusesReducePowerWithRpmControl(form_.version_word)) {
    refusal = text::kRpmWithReducePower;
  }
  if (refusal == nullptr) return true;
  RefuseOwned(window, refusal);
  return false;
}

// Leaves in form_.cutoff_threshold the value that CellsToWrite sends later. The change remains in
// form_ even if a later check refuses the Write.
bool SettingsWriter::SettleCutoffThreshold(ui::Window& window) {
  if (!window.IsItemChecked(kSwitchOffRadio) && !window.IsItemChecked(kReducePowerRadio)) {
    return true;  // "ignore" keeps the threshold as the Read or the interlocks left it
  }
  // Takes precedence over the NiCd box and the voltage field if more than one is set.
  if (window.IsItemChecked(kLipoThresholdCheck)) {
    form_.cutoff_threshold = kCutoffLipoAuto;
    return true;
  }
  if (window.IsItemChecked(kNicdThresholdCheck)) {
    form_.cutoff_threshold = kCutoffNicdAuto;
    return true;
  }
  const std::string field = window.ItemText(kFixedVoltageEdit, kLongField);
  const VoltageRange* range = RangeOf(form_.ControllerType());
  if (range == nullptr) {
    // No conversion for this controller. Before a Read the "Read values
    // first!" check below answers; otherwise nothing sensible can be stored.
    if (!form_.SettingsRead()) return true;
    RefuseOwned(window, text::kNoFixedVoltage);
    return false;
  }
  const float volts = FieldVolts(field);
  if (volts < range->low || volts > range->high) {
    RefuseOwned(window, range->refusal);
    return false;
  }
  // The result is dereferenced untested, so a type may have a row in kVoltageRanges only if
  // VoltsToThreshold can convert for it.
  form_.cutoff_threshold = *VoltsToThreshold(form_.ControllerType(), field);
  return true;
}

// Fills `values` in the order of the checks and stops at the first refusal, leaving it partly
// filled; the caller must drop it on false.
bool SettingsWriter::TakeValues(ui::Window& window, Block target, CellValues& values) {
  const bool main = target == Block::kMain;
  // The control speed exists only in the main settings; for a memory the field stays at 0 and is
  // not sent.
  if (main) {
    const std::optional<int> speed = FieldNumber(window, kControlSpeedEdit, kSpeedField);
    if (!InPowerRange(speed)) {
      RefuseOwned(window, text::kControlSpeedRange);
      return false;
    }
    values.control_speed = *speed;
  }
  const int timing = window.ComboSelection(kTimingCombo);
  if (timing == ui::kNoSelection) {
    RefuseOwned(window, text::kNoTiming);
    return false;
  }
  values.timing_by_hand = timing != kTimingAutoItem;
  // The firmware ignores the timing code while "auto": the cell gets its own
  // value back, so that nothing made up reaches it.
  values.timing_code =
      values.timing_by_hand ? TimingCodeForItem(timing) : form_.as_read.timing_code;
  values.brake = window.ComboSelection(kBrakeCombo);
  if (values.brake == ui::kNoSelection) {
    RefuseOwned(window, text::kNoBrake);
    return false;
  }
  const std::optional<int> power = FieldNumber(window, kStartupPowerEdit, kLongField);
  if (!InPowerRange(power)) {
    RefuseOwned(window, text::kStartupPowerRange);
    return false;
  }
  values.startup_power = *power;

  // Where the form shows no choice, the cell gets back the value the Read
  // found; where nothing was read, refuse rather than write one of ours.
  std::optional<int> chopping_code = form_.as_read.chopping_code;
  // The code depends on the controller's clock as well as the frequency, hence form_.clock_mhz.
  if (window.IsItemChecked(kChop78Radio)) {
    chopping_code = ChoppingCode(form_.clock_mhz, Chopping::k7800Hz);
  } else if (window.IsItemChecked(kChop156Radio)) {
    chopping_code = ChoppingCode(form_.clock_mhz, Chopping::k15600Hz);
  }
  if (!chopping_code) {
    RefuseOwned(window, text::kNoChopping);
    return false;
  }
  values.chopping_code = *chopping_code;
  const std::optional<int> mode =
      CheckedChoiceOr(window, kLowVoltageChoices, form_.as_read.low_voltage_mode);
  if (!mode) {
    RefuseOwned(window, text::kNoLowVoltageMode);
    return false;
  }
  values.low_voltage_mode = *mode;
  // A model memory has no tolerance or counter cells, so its values are complete here.
  if (!main) return true;

  const std::optional<int> tolerance =
      CheckedChoiceOr(window, kToleranceChoices, form_.as_read.signal_tolerance);
  if (!tolerance) {
    RefuseOwned(window, text::kNoSignalTolerance);
    return false;
  }
  values.signal_tolerance = *tolerance;
  // The counters come only from a Read of the main settings.
  const bool blocked_counter = (form_.feature_byte & kFeatureBlockedMotor) != 0;
  for (std::size_t i = 0; i < kCounterFields.size(); ++i) {
    const std::optional<int> count = FieldNumber(window, kCounterFields[i], kShortField);
    if (!count) {
      RefuseUnowned(window, text::kReadValuesFirst);
      return false;
    }
    values.counters[i] = *count;
  }
  // CellsToWrite tests the same feature bit. If the two tests differed, the default 0 could be
  // written over the controller's count.
  if (blocked_counter) {
    const std::optional<int> count = FieldNumber(window, kBlockedCounterField, kShortField);
    if (!count) {
      RefuseUnowned(window, text::kReadValuesFirst);
      return false;
    }
    values.blocked_counter = *count;
  }
  return true;
}

// Builds the list without sending anything; the order of the push_back calls is the order on the
// wire.
std::vector<SettingsWriter::CellWrite> SettingsWriter::CellsToWrite(
    ui::Window& window, Block target, const CellValues& values) const {
  const bool main = target == Block::kMain;
  auto checked = [&window](int id) { return window.IsItemChecked(id); };
  std::vector<CellWrite> cells;

  // With "auto" chosen and no code read, the cell is left out and the controller keeps its value.
  if (values.timing_code)
    cells.push_back({BlockCell(target, Slot::kTimingCode), *values.timing_code});
  // Built up from zero, so an option whose box is unchecked is cleared. Timing by hand with a
  // brake and nothing else gives kOptionTimingByHand | kOptionBrake.
  int option = 0;
  if (values.timing_by_hand) option |= kOptionTimingByHand;
  if (main && checked(kForwardReverseCheck)) option |= kOptionForwardReverse;
  if (checked(kRpmLimitCheck)) option |= kOptionRpmLimit;
  if (checked(kFreeWheelingCheck)) option |= kOptionFreeWheeling;
  if (main) {
    const bool rpm_control = checked(kRpmControlCheck);
    if (rpm_control) option |= kOptionRpmControl;
    // Sent in both cases, because a 0 has to remove the marker of an earlier Write.
    cells.push_back({kRpmControlMarkerCell, rpm_control ? kRpmControlMarker : 0});
  }
  if (values.brake != kBrakeOffItem) option |= kOptionBrake;
  if (checked(kBlockedMotorCheck)) option |= kOptionBlockedMotor;
  cells.push_back({BlockCell(target, Slot::kOptionByte), option});
  cells.push_back({BlockCell(target, Slot::kBrake), values.brake});
  if (main) cells.push_back({kControlSpeedCell, values.control_speed});
  cells.push_back({BlockCell(target, Slot::kChoppingCode), values.chopping_code});
  cells.push_back({BlockCell(target, Slot::kLowVoltageMode), values.low_voltage_mode});
  cells.push_back({BlockCell(target, Slot::kCutoffThreshold), form_.cutoff_threshold});
  cells.push_back(
      {BlockCell(target, Slot::kOvertemp), checked(kOvertempCheck) ? kOvertempOn : kOvertempOff});
  cells.push_back({BlockCell(target, Slot::kStartupPower), values.startup_power});
  if (!main) return cells;

  cells.push_back({kSignalToleranceCell, values.signal_tolerance});
  for (std::size_t i = 0; i < kCounterCells.size(); ++i) {
    cells.push_back({kCounterCells[i], values.counters[i]});
  }
  if ((form_.feature_byte & kFeatureBlockedMotor) != 0) {
    cells.push_back({kBlockedCounterCell, values.blocked_counter});
  }
  return cells;
}

// Stops at the first failure without undoing anything: cells already sent keep their new values.
int SettingsWriter::WriteCells(const std::vector<CellWrite>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Between two cells is the Write's safe point: no cell is left half done.
    if (protocol_.link().StopAsked()) {
      // A stop before the third cell has i = 2: the first two cells are listed as written, the
      // rest as not written. At i = 0 the written text is empty.
      protocol_.link().ReportStop(CellList("cells ", cells, 0, i, " written"),
                                  CellList("cells ", cells, i, cells.size(), " not written"));
      return 1;
    }
    if (protocol_.WriteCell(cells[i].cell, cells[i].value) != 0) return 1;
  }
  return 0;
}

}  // namespace orv::settings
