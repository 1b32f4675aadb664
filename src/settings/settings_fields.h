// The settings form's fields as settings files and the command line name
// them, with the controls that show them and the window's own captions.
//
// JSON spellings: choices are plain lower-case words; the timing is the
// angle in degrees with a decimal point ("0", "7.5", "15", "22.5", "30") or
// "auto"; the chopping frequency "7.8kHz" or "15.6kHz"; the cut-off
// threshold "0.8V_per_cell", "lipo" or the fixed voltage as a number.
#pragma once

#include <span>
#include <string_view>

#include "resources/control_ids.h"

namespace orv::settings {

// One of a group of radio buttons (or automatic threshold check boxes).
struct ChoiceField {
  std::string_view name;     // JSON spelling
  int id;                    // control
  std::string_view caption;  // the window's caption
};

// One item of a combo box, by its position in the window's sorted list.
struct ComboChoice {
  std::string_view name;
  int index;
  double degrees;  // timing only; negative: not a number ("auto")
  std::string_view caption;
};

// A check box that is a setting of its own.
struct SwitchField {
  std::string_view name;
  int id;
  std::string_view caption;
  bool main_only;  // not kept in a model memory
};

// An edit with a whole number.
struct NumberField {
  std::string_view name;
  int id;
  std::string_view caption;
  int min;
  int max;
  bool main_only;
};

// A display-only field (read, never written).
struct ShownField {
  std::string_view name;
  int id;
  std::string_view caption;
};

inline constexpr ChoiceField kBatteryTypes[] = {
    {"nicd", res::kNicdBatteryRadio, "6-10 NiCd/NiMh"},
    {"lipo", res::kLipoBatteryRadio, "2-3 LiPo's"},
};
inline constexpr ChoiceField kLowVoltageModes[] = {
    {"ignore", res::kIgnoreRadio, "ignore"},
    {"reduce_power", res::kReducePowerRadio, "reduce power"},
    {"switch_off", res::kSwitchOffRadio, "switch off"},
};
// Automatic thresholds; "lipo" first because the Write takes it when both
// boxes are checked.
inline constexpr ChoiceField kAutomaticThresholds[] = {
    {"lipo", res::kLipoThresholdCheck, "LiPo's"},
    {"0.8V_per_cell", res::kNicdThresholdCheck, "0,8V/cell"},
};
inline constexpr ChoiceField kChoppingFrequencies[] = {
    {"7.8kHz", res::kChop78Radio, "7,8 kHz"},
    {"15.6kHz", res::kChop156Radio, "15,6 kHz"},
};
inline constexpr ChoiceField kSignalTolerances[] = {
    {"small", res::kToleranceSmallRadio, "small (high security)"},
    {"medium", res::kToleranceMediumRadio, "medium"},
    {"high", res::kToleranceHighRadio, "high (for helicopters)"},
};

inline constexpr ComboChoice kTimings[] = {
    {"0", 0, 0.0, " 0\u00B0"},       {"7.5", 1, 7.5, " 7,5\u00B0"}, {"15", 2, 15.0, "15,0\u00B0"},
    {"22.5", 3, 22.5, "22,5\u00B0"}, {"30", 4, 30.0, "30,0\u00B0"}, {"auto", 5, -1.0, "auto"},
};
inline constexpr ComboChoice kBrakes[] = {
    {"off", 0, -1.0, " off"},
    {"hard", 1, -1.0, "hard"},
    {"medium", 2, -1.0, "medium"},
    {"soft", 3, -1.0, "soft"},
};

inline constexpr SwitchField kSwitches[] = {
    {"overtemperature_protection", res::kOvertempCheck, "overtemp. protection", false},
    {"blocked_motor_protection", res::kBlockedMotorCheck, "blocked motor protect.", false},
    {"rpm_limit", res::kRpmLimitCheck, "RPM-limit", false},
    {"active_free_wheeling", res::kFreeWheelingCheck, "active free wheeling", false},
    {"forward_reverse", res::kForwardReverseCheck, "forward / reverse", true},
};
inline constexpr SwitchField kRpmControl = {"rpm_control", res::kRpmControlCheck,
                                            "active RPM control", true};

inline constexpr NumberField kLipoCount = {
    "lipo_count", res::kLipoCountEdit, "Number of LiPo's", 0, 999, false};
inline constexpr NumberField kControlSpeed = {
    "control_speed", res::kControlSpeedEdit, "control speed (1 - 50)", 1, 50, true};
inline constexpr NumberField kStartupPower = {
    "startup_power", res::kStartupPowerEdit, "startup-power (1 - 50)", 1, 50, false};

// The fixed cut-off voltage the command line takes: the widest range any
// controller type accepts; the Write checks the type's own range.
inline constexpr double kMinCutoffVolts = 4.5;
inline constexpr double kMaxCutoffVolts = 20.0;

inline constexpr ShownField kVersion = {"version", res::kVersionField, "Version/Typ"};
inline constexpr ShownField kMaxFrequency = {"max_frequency_hz", res::kMaxFrequencyField,
                                             "max. frequency (motorphase Hz)"};
inline constexpr std::string_view kPulseGroup = "rc_pulse_ms";
inline constexpr ShownField kPulses[] = {
    {"full_speed", res::kFullSpeedPulseField, "full speed (ms)"},
    {"neutral", res::kNeutralPulseField, "neutral (ms)"},
    {"stop", res::kStopPulseField, "stop/ret. (ms)"},
};
inline constexpr std::string_view kCounterGroup = "counters";
inline constexpr ShownField kCounters[] = {
    {"transmitter_failure", res::kTransmitterCounterField, "transmitter failure"},
    {"overtemperature", res::kOvertempCounterField, "overtemperature"},
    {"undervoltage", res::kUndervoltageCounterField, "undervoltage"},
    {"blocked_motor", res::kBlockedCounterField, "blocked motor"},
};

inline constexpr std::string_view kBatteryTypeName = "battery_type";
inline constexpr std::string_view kLowVoltageName = "low_voltage";
inline constexpr std::string_view kThresholdName = "threshold";
inline constexpr std::string_view kEmfBrakeName = "emf_brake";
inline constexpr std::string_view kTimingName = "timing";
inline constexpr std::string_view kChoppingName = "chopping_frequency";
inline constexpr std::string_view kToleranceName = "signal_tolerance";

}  // namespace orv::settings
