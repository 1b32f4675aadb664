/*
 * Fills the main window's form from the controller, cell by cell, for the main settings or one
 * model memory. A read prepares the form, connects, identifies the controller and only then shows
 * the values, so a refused controller never reaches the Show steps. Those steps share the form
 * state: the feature byte from identification, and then the clock and option byte, decide what
 * later steps enable or check, which fixes their order. Raw codes are also kept in the form state
 * beside what the controls display. Fields that exist only in the main settings are skipped or
 * blanked for a memory.
 */
#include "settings/settings_reader.h"

#include <array>

#include "resources/control_ids.h"
#include "settings/form_controls.h"
#include "settings/settings_texts.h"
#include "shell/text_format.h"

namespace orv::settings {
namespace {

using namespace orv::res;
using namespace orv::protocol;

// Four blanks, as wide as the "%4d" text that otherwise fills the frequency field.
constexpr std::string_view kNoFrequencyText = "    ";

// True when at least one bit of the mask is set: value 5 with mask 4 gives true, with mask 2
// false.
bool Bit(int value, int mask) {
  return (value & mask) != 0;
}

// A pulse width spans two cells, which are combined into one text in milliseconds.
struct PulseField {
  int field;
  int high_cell;
  int low_cell;
};
constexpr std::array<PulseField, 3> kPulseFields = {{
    {kFullSpeedPulseField, kFullSpeedPulseHighCell, kFullSpeedPulseLowCell},
    {kNeutralPulseField, kNeutralPulseHighCell, kNeutralPulseLowCell},
    {kStopPulseField, kStopPulseHighCell, kStopPulseLowCell},
}};

struct CounterField {
  int field;
  int cell;
};
// The blocked motor counter is left out because it is read only when the feature byte reports that
// function.
constexpr std::array<CounterField, 3> kCounterFields = {{
    {kTransmitterCounterField, kTransmitterCounterCell},
    {kOvertempCounterField, kOvertempCounterCell},
    {kUndervoltageCounterField, kUndervoltageCounterCell},
}};

// Ordered by tolerance code, counting up from kToleranceSmall, because the code is turned into an
// index here.
constexpr std::array<int, 3> kToleranceRadios = {kToleranceSmallRadio, kToleranceMediumRadio,
                                                 kToleranceHighRadio};

}  // namespace

// Sets the text before reporting the failure; callers still have to return by themselves.
void SettingsReader::Fail(const char* text) {
  shell_.SetErrorText(text);
  shell_.ReportFailure();
}

void SettingsReader::ReadSettings(ui::Window& window, Block source) {
  // Checked before the form is touched, so a read refused here leaves the earlier contents and
  // state standing.
  if (link_.port_kind == link::PortKind::kParallel) {
    shell_.Message(nullptr, text::kNoPort, text::kErrorUpper);
    return;
  }
  PrepareForm(window, source);

  // Two handshake bytes ahead of the connection, whatever they bring back.
  protocol_.Handshake();
  // A failed connection ends the read without a message from this class; the form has already been
  // prepared and the recorded codes cleared by then.
  if (protocol_.ConnectSetup() != 0) return;
  if (!Identify(window, source)) return;

  window.SetItemText(kStatusField, kOneSpace);
  // Must come before ShowMotorControl, which needs the clock to interpret the chopping code.
  form_.clock_mhz = static_cast<std::uint8_t>(Read(kClockMhzCell));
  if (source == Block::kMain) ShowPulseWidths(window);
  ShowBatteryType(window);
  ShowMotorControl(window, source);
  ShowRpmControl(window, source);
  ShowLowVoltage(window, source);
  ShowPowerAndCounters(window, source);

  window.SetItemText(kStatusField, text::kDone);
  window.Repaint();
  // Only a main read enables the Write button; a memory read leaves it as it was.
  if (source == Block::kMain) window.EnableItem(kWriteButton, true);
  shell_.desktop().Beep();
  window.EnableItem(kStatusField, false);
}

// Clears the recorded codes first, so none from an earlier read survives if this one stops
// halfway. A main read re-enables the fields a memory read may have blanked; ShowMotorControl
// later narrows some of them by feature.
void SettingsReader::PrepareForm(ui::Window& window, Block source) {
  shell_.SetCurrentWindow(&window);
  form_.as_read = {};
  window.EnableItem(kStatusField, true);
  if (source == Block::kMain) {
    window.SetItemText(kStatusField, text::kReading);
    for (int id : {kToleranceSmallRadio, kToleranceMediumRadio, kToleranceHighRadio,
                   kControlSpeedEdit, kForwardReverseCheck, kTransmitterCounterField,
                   kOvertempCounterField, kUndervoltageCounterField, kBlockedCounterField}) {
      window.EnableItem(id, true);
    }
    window.Repaint();
    return;
  }
  window.SetItemText(kStatusField,
                     source == Block::kMemory1 ? text::kReadingMemory1 : text::kReadingMemory2);
  BlankMainOnlyFields(window, kOneSpace);
}

// Checks run from general to specific, and the first failure shows its reason and ends the read.
// The version word is built on the way: type 0x20 and version 0x13 give 32 * 256 + 19 = 8211, and
// the version text starts "V 20.13-".
bool SettingsReader::Identify(ui::Window& window, Block source) {
  if (Read(kRcSetupMarkerCell) != kRcSetupMarker) {
    Fail(text::kNotSetUp);
    return false;
  }
  Read(kCalibrationCell);  // read as the firmware expects; not used here

  const int type = Read(kControllerTypeCell);
  std::string version_text = shell::FormatInt("V %02X", type) + ".";
  form_.version_word = type * 256;
  const int version = Read(kVersionByteCell);
  version_text += shell::FormatInt("%02X", version);
  form_.version_word += version;
  // Needs both bytes, so it can't be decided from the type alone. The same value serves below as
  // the mark for a refused controller.
  if (form_.version_word == kVersionWordRefused) {
    Fail(text::kNotSetUp);
    return false;
  }
  form_.feature_byte = static_cast<std::uint8_t>(Read(kFeatureByteCell));
  version_text += "-" + shell::FormatInt("%02X", form_.feature_byte);
  window.SetItemText(kVersionField, version_text);

  // The version text is already on display at this point, so the user can see which type was
  // turned down. The stored word is overwritten so that later code doesn't take the controller for
  // an accepted one.
  if (type != kControllerType20 && type != kControllerType21) {
    form_.version_word = kVersionWordRefused;
    Fail(text::kNotSuitable);
    return false;
  }
  if (Read(kNeededSoftwareCell) > kSoftwareVersion) {
    form_.version_word = kVersionWordRefused;
    Fail(text::kNeedsNewerSoftware);
    return false;
  }
  // Failures from here on concern only the chosen memory, so the version word stays valid. The
  // memory support test goes first, before any cell of that memory is read.
  if (source != Block::kMain) {
    if (!HasModelMemories(form_.version_word)) {
      Fail(text::kNoMemories);
      return false;
    }
    if (Read(BlockCell(source, Slot::kChoppingCode)) == kEmptyMemory) {
      Fail(source == Block::kMemory1 ? text::kMemory1Empty : text::kMemory2Empty);
      return false;
    }
  }
  return true;
}

void SettingsReader::ShowPulseWidths(ui::Window& window) {
  for (const PulseField& pulse : kPulseFields) {
    const int high = Read(pulse.high_cell);
    const int low = Read(pulse.low_cell);
    window.SetItemText(pulse.field, PulseWidthToMs(high, low));
  }
}

// Clears both the battery and the threshold controls, then checks the battery radio that matches
// an automatic threshold. With any other threshold both radios stay clear. The threshold boxes are
// set later, by ShowLowVoltage, from the source's own block.
void SettingsReader::ShowBatteryType(ui::Window& window) {
  // Always from the main settings, whatever the source.
  window.SetItemText(kLipoCountEdit, kOneSpace);
  window.CheckItem(kNicdBatteryRadio, false);
  window.CheckItem(kLipoBatteryRadio, false);
  window.SetItemText(kFixedVoltageEdit, kOneSpace);
  window.CheckItem(kNicdThresholdCheck, false);
  window.CheckItem(kLipoThresholdCheck, false);
  window.EnableItem(kLipoCountEdit, false);
  window.EnableItem(kNicdBatteryRadio, true);
  window.EnableItem(kLipoBatteryRadio, true);
  const int threshold = Read(kMainCutoffThresholdCell);
  if (threshold == kCutoffNicdAuto) window.CheckItem(kNicdBatteryRadio, true);
  if (threshold == kCutoffLipoAuto) window.CheckItem(kLipoBatteryRadio, true);
}

// Stores the option byte that ShowRpmControl uses afterwards. Feature bits decide whether a
// control is enabled and option bits whether it is checked, independently of each other.
void SettingsReader::ShowMotorControl(ui::Window& window, Block source) {
  const int option = Read(BlockCell(source, Slot::kOptionByte));
  form_.option_byte = static_cast<std::uint8_t>(option);
  const int feature = form_.feature_byte;

  const int timing_code = Read(BlockCell(source, Slot::kTimingCode));
  form_.as_read.timing_code = timing_code;
  // With the option bit clear the combo shows the automatic item whatever the cell holds; the raw
  // code has been recorded either way.
  window.ComboSelect(kTimingCombo, Bit(option, kOptionTimingByHand) ? TimingItemForCode(timing_code)
                                                                    : kTimingAutoItem);

  window.EnableItem(kChop156Radio, Bit(feature, kFeatureChopping156));
  const int chopping_code = Read(BlockCell(source, Slot::kChoppingCode));
  form_.as_read.chopping_code = chopping_code;
  // The same code can mean different frequencies at different clocks. A result that is neither of
  // the two leaves both radios clear.
  const Chopping chopping = ChoppingFromCode(form_.clock_mhz, chopping_code);
  window.CheckItem(kChop78Radio, chopping == Chopping::k7800Hz);
  window.CheckItem(kChop156Radio, chopping == Chopping::k15600Hz);

  window.EnableItem(kFreeWheelingCheck, Bit(feature, kFeatureFreeWheeling));
  window.CheckItem(kFreeWheelingCheck, Bit(option, kOptionFreeWheeling));
  if (source == Block::kMain) {
    window.EnableItem(kForwardReverseCheck, Bit(feature, kFeatureForwardReverse));
    window.CheckItem(kForwardReverseCheck, Bit(option, kOptionForwardReverse));
  }
  window.CheckItem(kRpmLimitCheck, Bit(option, kOptionRpmLimit));

  // The brake cell applies only while its option bit is set.
  window.ComboSelect(kBrakeCombo, Bit(option, kOptionBrake) ? Read(BlockCell(source, Slot::kBrake))
                                                            : kBrakeOffItem);

  const bool blocked_motor = Bit(feature, kFeatureBlockedMotor);
  window.EnableItem(kBlockedMotorCheck, blocked_motor);
  // The counter belongs to the main settings, so it needs both the feature and a main read.
  window.EnableItem(kBlockedCounterField, blocked_motor && source == Block::kMain);
  window.CheckItem(kBlockedMotorCheck, Bit(option, kOptionBlockedMotor));
}

void SettingsReader::ShowRpmControl(ui::Window& window, Block source) {
  // Always false for a memory, which therefore takes the inactive path below without reading any
  // RPM cell and leaves the stored RPM value unchanged.
  const bool active = source == Block::kMain && Bit(form_.option_byte, kOptionRpmControl);
  if (source == Block::kMain) {
    window.EnableItem(kRpmControlCheck, Bit(form_.feature_byte, kFeatureRpmControl));
    const int high = Read(kRpmWordHighCell);
    const int low = Read(kRpmWordLowCell);
    // High cell first: 2 and 10 give 2 * 256 + 10 = 522. It is stored even when RPM control is
    // switched off.
    form_.rpm_control_value = high * 256 + low;
  }
  if (!active) {
    window.CheckItem(kRpmControlCheck, false);
    window.SetItemText(kMaxFrequencyField, kNoFrequencyText);
    window.EnableItem(kMaxFrequencyField, false);
    return;
  }
  window.CheckItem(kRpmControlCheck, true);
  const std::optional<int> hz = RpmWordToHz(form_.ControllerType(), form_.rpm_control_value);
  // The frequency is shown only if the marker matches and the word converts; otherwise the field's
  // text is left alone.
  if (Read(kRpmControlMarkerCell) == kRpmControlMarker && hz) {
    window.SetItemText(kMaxFrequencyField, shell::FormatInt("%4d", *hz));
  }
  window.Repaint();
}

// The threshold is handled before the mode because the test below relies on the radio's state from
// before this read, which the mode step then overwrites.
void SettingsReader::ShowLowVoltage(ui::Window& window, Block source) {
  form_.cutoff_threshold = Read(BlockCell(source, Slot::kCutoffThreshold));
  // "ignore" as it stood before this Read keeps the threshold controls.
  if (!window.IsItemChecked(kIgnoreRadio)) {
    const int threshold = form_.cutoff_threshold;
    const bool automatic = threshold == kCutoffNicdAuto || threshold == kCutoffLipoAuto;
    window.CheckItem(kNicdThresholdCheck, threshold == kCutoffNicdAuto);
    window.CheckItem(kLipoThresholdCheck, threshold == kCutoffLipoAuto);
    if (automatic) {
      window.SetItemText(kFixedVoltageEdit, kOneSpace);
      window.EnableItem(kFixedVoltageEdit, false);
    } else {
      window.EnableItem(kFixedVoltageEdit, true);
      // A threshold that has no voltage for this controller type shows as a blank.
      window.SetItemText(kFixedVoltageEdit,
                         ThresholdToVolts(form_.ControllerType(), threshold).value_or(" "));
    }
  }

  const int mode = Read(BlockCell(source, Slot::kLowVoltageMode));
  form_.as_read.low_voltage_mode = mode;
  window.CheckItem(kIgnoreRadio, false);
  window.CheckItem(kSwitchOffRadio, false);
  window.CheckItem(kReducePowerRadio, false);
  // A mode that is none of the three known codes leaves all radios clear and the threshold
  // controls as they stand; its raw value is still recorded.
  if (mode == kLowVoltageIgnore) {
    window.CheckItem(kIgnoreRadio, true);
    for (int id : {kNicdThresholdCheck, kLipoThresholdCheck}) {
      window.EnableItem(id, false);
      window.CheckItem(id, false);
    }
    window.SetItemText(kFixedVoltageEdit, kOneSpace);
    window.EnableItem(kFixedVoltageEdit, false);
    // Replaces the threshold just read, so the form state holds an automatic one while the mode is
    // "ignore".
    form_.cutoff_threshold = kCutoffNicdAuto;
  } else if (mode == kLowVoltageReducePower || mode == kLowVoltageSwitchOff) {
    window.EnableItem(kNicdThresholdCheck, true);
    window.EnableItem(kLipoThresholdCheck, true);
    window.CheckItem(mode == kLowVoltageReducePower ? kReducePowerRadio : kSwitchOffRadio, true);
    // The fixed voltage can be edited only while neither automatic box is checked.
    if (!window.IsItemChecked(kNicdThresholdCheck) && !window.IsItemChecked(kLipoThresholdCheck)) {
      window.EnableItem(kFixedVoltageEdit, true);
    }
  }
}

void SettingsReader::ShowPowerAndCounters(ui::Window& window, Block source) {
  // Any cell value other than kOvertempOn shows as unchecked.
  window.CheckItem(kOvertempCheck, Read(BlockCell(source, Slot::kOvertemp)) == kOvertempOn);
  if (source == Block::kMain) {
    window.SetItemText(kControlSpeedEdit, shell::FormatInt("%3d", Read(kControlSpeedCell)));
  }
  window.SetItemText(kStartupPowerEdit,
                     shell::FormatInt("%3d", Read(BlockCell(source, Slot::kStartupPower))));
  if (source != Block::kMain) return;

  for (int id : kToleranceRadios) window.CheckItem(id, false);
  const int tolerance = Read(kSignalToleranceCell);
  form_.as_read.signal_tolerance = tolerance;
  // The range test guards the array index as well: codes outside it check no radio, though the raw
  // code is already recorded.
  if (tolerance >= kToleranceSmall && tolerance <= kToleranceHigh) {
    window.CheckItem(kToleranceRadios[static_cast<std::size_t>(tolerance - kToleranceSmall)], true);
  }
  for (const CounterField& counter : kCounterFields) {
    window.SetItemText(counter.field, shell::FormatInt("%2d", Read(counter.cell)));
  }
  if (Bit(form_.feature_byte, kFeatureBlockedMotor)) {
    window.SetItemText(kBlockedCounterField, shell::FormatInt("%2d", Read(kBlockedCounterCell)));
  }
}

}  // namespace orv::settings
