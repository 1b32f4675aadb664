/*
 * Holds the main window and its menu bar as constant data, linked from the bottom up: item arrays
 * feed the menu entries, the entries feed the menu, and the window's template points to the
 * controls and the menu. Spans and pointers refer to these arrays without copying, so each must be
 * defined before its user and keep static storage. Write, the maximum frequency and the status
 * field start disabled. Group boxes and plain labels carry kStatic, so FindControl cannot return
 * them; a control the program has to reach needs an id of its own.
 */
#include "resources/main_window.h"

#include <array>

#include "resources/control_ids.h"

namespace orv::resources {
namespace {

using namespace orv::res;
using K = ControlKind;

// Controls in tab order, group by group. Group box geometry is the
// template's; places inside the boxes are ours.
constexpr Control kControls[] = {
    // "Actual Software"
    {kStatic, K::kGroupBox, "Actual Software", {20, 9, 83, 59}},
    {kStatic, K::kLabel, "Version/Typ", {28, 24, 66, 8}},
    {kVersionField, K::kEdit, "", {28, 35, 66, 13}, kReadOnly},

    // "Battery Typ"
    {kStatic, K::kGroupBox, "Battery Typ", {115, 9, 87, 64}},
    {kNicdBatteryRadio, K::kRadioButton, "6-10 NiCd/NiMh", {122, 21, 76, 10}},
    {kLipoBatteryRadio, K::kRadioButton, "2-3 LiPo's", {122, 33, 76, 10}},
    {kStatic, K::kLabel, "Number of LiPo's", {122, 53, 56, 8}},
    {kLipoCountEdit, K::kEdit, "", {179, 51, 17, 12}, kDigitsOnly | kNotifyChange},

    // "Low Voltage Protection"
    {kStatic, K::kGroupBox, "Low Voltage Protection", {208, 9, 124, 64}},
    {kIgnoreRadio, K::kRadioButton, "ignore", {215, 21, 56, 10}},
    {kReducePowerRadio, K::kRadioButton, "reduce power", {215, 33, 56, 10}},
    {kSwitchOffRadio, K::kRadioButton, "switch off", {215, 45, 56, 10}},
    {kNicdThresholdCheck, K::kCheckBox, "0,8V/cell", {276, 21, 52, 10}},
    {kLipoThresholdCheck, K::kCheckBox, "LiPo's", {276, 33, 52, 10}},
    {kStatic, K::kLabel, "fixed voltage", {215, 58, 46, 8}},
    {kFixedVoltageEdit, K::kEdit, "", {263, 56, 32, 12}},
    {kStatic, K::kLabel, "Volt", {299, 58, 24, 8}},

    // "Other Features"
    {kStatic, K::kGroupBox, "Other Features", {340, 9, 100, 67}},
    {kOvertempCheck, K::kCheckBox, "overtemp. protection", {347, 20, 88, 10}},
    {kBlockedMotorCheck, K::kCheckBox, "blocked motor protect.", {347, 31, 88, 10}},
    {kRpmLimitCheck, K::kCheckBox, "RPM-limit", {347, 42, 88, 10}},
    {kFreeWheelingCheck, K::kCheckBox, "active free wheeling", {347, 53, 88, 10}},
    {kForwardReverseCheck, K::kCheckBox, "forward / reverse", {347, 64, 88, 10}},

    // "RC Signal"
    {kStatic, K::kGroupBox, "RC Signal", {20, 79, 83, 74}},
    {kStatic, K::kLabel, "full speed", {27, 95, 34, 8}},
    {kFullSpeedPulseField, K::kEdit, "", {62, 93, 25, 12}, kReadOnly},
    {kStatic, K::kLabel, "ms", {90, 95, 10, 8}},
    {kStatic, K::kLabel, "neutral", {27, 115, 34, 8}},
    {kNeutralPulseField, K::kEdit, "", {62, 113, 25, 12}, kReadOnly},
    {kStatic, K::kLabel, "ms", {90, 115, 10, 8}},
    {kStatic, K::kLabel, "stop/ret.", {27, 135, 34, 8}},
    {kStopPulseField, K::kEdit, "", {62, 133, 25, 12}, kReadOnly},
    {kStatic, K::kLabel, "ms", {90, 135, 10, 8}},

    // "Motor Control"
    {kStatic, K::kGroupBox, "Motor Control", {115, 79, 108, 81}},
    {kStatic, K::kLabel, "control speed (1 - 50)", {121, 93, 74, 8}},
    {kControlSpeedEdit, K::kEdit, "", {197, 91, 20, 12}, kDigitsOnly},
    {kStatic, K::kLabel, "startup-power (1 - 50)", {121, 109, 74, 8}},
    {kStartupPowerEdit, K::kEdit, "", {197, 107, 20, 12}, kDigitsOnly},
    {kStatic, K::kLabel, "EMF brake", {121, 126, 44, 8}},
    {kBrakeCombo, K::kComboBox, "", {167, 124, 50, 60}, kSorted},
    {kStatic, K::kLabel, "commutation", {121, 140, 44, 8}},
    {kStatic, K::kLabel, "timing", {121, 148, 44, 8}},
    {kTimingCombo, K::kComboBox, "", {167, 142, 50, 66}, kSorted},

    // "RPM Control"
    {kStatic, K::kGroupBox, "RPM Control", {231, 79, 100, 81}},
    {kRpmControlCheck, K::kCheckBox, "", {238, 93, 10, 10}},
    {kStatic, K::kLabel, "active RPM control", {250, 94, 76, 8}},
    {kStatic, K::kLabel, "max. frequency", {238, 110, 60, 8}},
    {kMaxFrequencyField, K::kEdit, "", {238, 121, 34, 12}, kDisabled},
    {kStatic, K::kLabel, "motorphase Hz", {275, 123, 52, 8}},
    {kRpmSetupButton, K::kPushButton, "Setting Up", {251, 140, 60, 14}},

    // "Signal Tolerance (receiver)"
    {kStatic, K::kGroupBox, "Signal Tolerance (receiver)", {340, 84, 100, 54}},
    {kToleranceSmallRadio, K::kRadioButton, "small (high security)", {347, 97, 88, 10},
     kNone, 1},
    {kToleranceMediumRadio, K::kRadioButton, "medium", {347, 109, 88, 10}, kNone, 1},
    {kToleranceHighRadio, K::kRadioButton, "high (for helicopters)", {347, 121, 88, 10},
     kNone, 1},

    // "Chopping Frequency"
    {kStatic, K::kGroupBox, "Chopping Frequency", {20, 161, 83, 47}},
    {kChop78Radio, K::kRadioButton, "7,8 kHz", {30, 174, 60, 10}},
    {kChop156Radio, K::kRadioButton, "15,6 kHz", {30, 189, 60, 10}},

    // "Memory"
    {kStatic, K::kGroupBox, "Memory", {112, 170, 216, 39}},
    {kReadButton, K::kPushButton, "Read", {120, 185, 50, 14}},
    {kWriteButton, K::kPushButton, "Write", {176, 185, 50, 14}, kDisabled},
    {kStatusField, K::kEdit, "", {233, 186, 87, 12}, kDisabled},

    // Logo and End.
    {kLogoBitmap, K::kBitmap, "", {353, 149, 44, 20}},
    {kEndButton, K::kPushButton, "End", {353, 186, 60, 14}, kDefaultButton},

    // Value holders of the counters, never shown in the main window.
    {kStatic, K::kLabel, "Senderausf.", {120, 212, 40, 8}, kHidden},
    {kTransmitterCounterField, K::kEdit, "", {160, 211, 16, 10}, kHidden | kDisabled},
    {kStatic, K::kLabel, "\xC3\x9C" "bertemp.", {180, 212, 40, 8}, kHidden},
    {kOvertempCounterField, K::kEdit, "", {220, 211, 16, 10}, kHidden | kDisabled},
    {kStatic, K::kLabel, "Unterspg.", {240, 212, 40, 8}, kHidden},
    {kUndervoltageCounterField, K::kEdit, "", {280, 211, 16, 10}, kHidden | kDisabled},
    {kStatic, K::kLabel, "Blockiersch.", {300, 212, 40, 8}, kHidden},
    {kBlockedCounterField, K::kEdit, "", {340, 211, 16, 10}, kHidden | kDisabled},
};

// The last two items have ids from the 1300 range; the order in the drop-down comes from this
// array, not from the numbers.
constexpr MenuItem kFileItems[] = {
    {kOpenUpdateFileItem, "Open Update File"},
    {kSaveSettingsItem, "Save Settings As..."},
    {kLoadSettingsItem, "Load Settings..."},
};
// The offset is the COM number less one: kPortCom1Item + 7 is 1162, which has to stay equal to
// kPortCom8Item. The separator has id 0 and is an element of the array like the others, so
// Devices... is at index 9, not 8.
constexpr MenuItem kPortItems[] = {
    {kPortCom1Item + 0, "COM1"}, {kPortCom1Item + 1, "COM2"},
    {kPortCom1Item + 2, "COM3"}, {kPortCom1Item + 3, "COM4"},
    {kPortCom1Item + 4, "COM5"}, {kPortCom1Item + 5, "COM6"},
    {kPortCom1Item + 6, "COM7"}, {kPortCom1Item + 7, "COM8"},
    kMenuSeparator,              {kDevicesItem, "Devices..."},
};
constexpr MenuItem kOptionItems[] = {
    {kLockFunctionsItem, "Lock Functions"},
    {kCalibrateItem, "Calibrate RC-Oscillator"},
    {kControllerInfoItem, "Controller Info"},
};
// The third value is grayed: the service page item is shown but starts unavailable, while the
// other two take the default false.
constexpr MenuItem kHelpItems[] = {
    {kHelpFileItem, "Help File"},
    {kServicePageItem, "Internet Servicepage", true},
    {kAboutItem, "About..."},
};
// These belong to the menu bar entry without a title. The blank at the end of both write texts is
// part of the text, so a comparison with either one has to include it.
constexpr MenuItem kMemoryItems[] = {
    {kReadMemory1Item, "Modellspeicher 1 lesen"},
    {kReadMemory2Item, "Modellspeicher 2 lesen"},
    {kWriteMemory1Item, "Modellspeicher 1 schreiben "},
    {kWriteMemory2Item, "Modellspeicher 2 schreiben "},
};
// Each entry has either items or a command of its own. Log File is the one with a command, so its
// list is empty; the rest have command_id 0 and open a drop-down. The last title is empty but its
// items are there, so code that walks the bar meets an entry with no text to show. The array order
// is the order of the bar.
constexpr MenuEntry kMenuEntries[] = {
    {"File", 0, kFileItems},
    {"Port", 0, kPortItems},
    {"Options", 0, kOptionItems},
    {"Log File", kLogFileItem, {}},
    {"Help", 0, kHelpItems},
    {"", 0, kMemoryItems},
};

// The span takes its length from the array, so an entry added above needs no count changed here.
constexpr Menu kMenu{kMainMenu, kMenuEntries};

// Size is in dialog units, 457 by 223. The hidden counter fields end at y = 211 + 10 = 221, just
// inside the height, so they are kept off the screen by kHidden and not by their place. The blanks
// inside and after the caption belong to it.
constexpr DialogTemplate kMainWindow{
    kMainWindowTemplate, "ORVENTA   PC-Setup  ", 457, 223, "MS Sans Serif", 8,
    kControls, &kMenu,
};

}  // namespace

// The template is a compile-time constant, so it can be used even while other static objects are
// still being initialized.
const DialogTemplate& MainWindowTemplate() { return kMainWindow; }
// Gives the same object that the window template's menu pointer refers to, so both ways lead to
// one menu.
const Menu& MainMenu() { return kMenu; }

}  // namespace orv::resources
