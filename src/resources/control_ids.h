// Control, menu and template ids, with the numbers of the templates.
#pragma once

namespace orv::res {

// Standard commands.
inline constexpr int kOkCommand = 1;
// Also the number of kEndButton and kDevicesCancelButton, and the id the Lock Functions dialog
// gives its End button, so a handler for 2 has to know which window sent it.
inline constexpr int kCancelCommand = 2;

// Templates and resources.
inline constexpr int kMainWindowTemplate = 1134;
inline constexpr int kMainMenu = 150;
inline constexpr int kLogoBitmap = 156;
inline constexpr int kLockDialogTemplate = 1203;
inline constexpr int kRpmDialogTemplate = 1209;
inline constexpr int kLogDialogTemplate = 1226;

// Main window controls.
inline constexpr int kEndButton = 2;
inline constexpr int kStatusField = 1044;
// Same number as kMainWindowTemplate. Template ids and control ids are separate sets, so 1134 is
// unique only among the controls of the main window.
inline constexpr int kStopPulseField = 1134;
inline constexpr int kFullSpeedPulseField = 1135;
inline constexpr int kFreeWheelingCheck = 1137;
inline constexpr int kChop78Radio = 1138;
inline constexpr int kChop156Radio = 1139;
// The combo box is kSorted, as kBrakeCombo is, so an item's position follows its text and not the
// order in which items were added.
inline constexpr int kTimingCombo = 1140;
inline constexpr int kControlSpeedEdit = 1142;
inline constexpr int kVersionField = 1145;
inline constexpr int kBrakeCombo = 1146;
inline constexpr int kReadButton = 1149;
inline constexpr int kWriteButton = 1150;
inline constexpr int kStartupPowerEdit = 1164;
inline constexpr int kNeutralPulseField = 1166;
inline constexpr int kIgnoreRadio = 1168;
inline constexpr int kForwardReverseCheck = 1169;
inline constexpr int kSwitchOffRadio = 1170;
inline constexpr int kReducePowerRadio = 1171;
inline constexpr int kRpmControlCheck = 1175;
inline constexpr int kTransmitterCounterField = 1177;
inline constexpr int kOvertempCounterField = 1178;
inline constexpr int kUndervoltageCounterField = 1179;
// The three tolerance radios form group 1 in the main window's template, so the window itself
// keeps them exclusive. The other radio buttons there are in group 0 and change only through the
// program.
inline constexpr int kToleranceSmallRadio = 1180;
inline constexpr int kToleranceMediumRadio = 1181;
inline constexpr int kToleranceHighRadio = 1182;
inline constexpr int kRpmLimitCheck = 1188;
inline constexpr int kBlockedMotorCheck = 1190;
inline constexpr int kOvertempCheck = 1191;
inline constexpr int kBlockedCounterField = 1192;
inline constexpr int kNicdThresholdCheck = 1193;
inline constexpr int kFixedVoltageEdit = 1194;
inline constexpr int kRpmSetupButton = 1210;
// Shares 1212 with kRpmFrequencyField of the RPM-Control dialog; the number alone does not tell
// which of the two fields is meant.
inline constexpr int kMaxFrequencyField = 1212;
inline constexpr int kLipoThresholdCheck = 1225;
inline constexpr int kLipoCountEdit = 1233;
inline constexpr int kNicdBatteryRadio = 1235;
inline constexpr int kLipoBatteryRadio = 1237;

// Menu 150.
inline constexpr int kHelpFileItem = 1104;
inline constexpr int kOpenUpdateFileItem = 1147;
inline constexpr int kAboutItem = 1151;
// Base of the port items: COMn is 1154 + n, so COM3 is 1157. The Port menu is built by adding 0 to
// 7 to this id, so the eight numbers must stay consecutive and free of other items.
inline constexpr int kPortCom1Item = 1155;  // COM1..COM8 are 1155..1162
inline constexpr int kPortCom8Item = 1162;
inline constexpr int kServicePageItem = 1197;
inline constexpr int kReadMemory1Item = 1198;
inline constexpr int kReadMemory2Item = 1199;
inline constexpr int kWriteMemory1Item = 1200;
inline constexpr int kWriteMemory2Item = 1201;
inline constexpr int kLockFunctionsItem = 1202;
inline constexpr int kCalibrateItem = 1208;
// Sits on the menu bar itself, without a drop-down, so this id is the command_id of a MenuEntry
// and not the id of a MenuItem.
inline constexpr int kLogFileItem = 1227;
inline constexpr int kControllerInfoItem = 1240;
// Items of our own, numbered after every id of the templates.
inline constexpr int kSaveSettingsItem = 1300;
inline constexpr int kLoadSettingsItem = 1301;
inline constexpr int kDevicesItem = 1302;

}  // namespace orv::res

namespace orv::res {

// Lock Functions dialog 1203.
inline constexpr int kLockReadButton = 1204;
inline constexpr int kLockWriteButton = 1205;
inline constexpr int kLockRcSetupCheck = 1206;
inline constexpr int kLockTestprogramCheck = 1207;

// Log File dialog 1226; its counter fields share the ids of the main
// window's hidden counter fields (1177, 1178, 1179, 1192).
inline constexpr int kLogReadButton = 1228;
inline constexpr int kLogResetButton = 1183;
inline constexpr int kLogWriteButton = 1229;
// Equals kOkCommand, as kRpmDoneButton does, so Done carries the number of the standard OK
// command.
inline constexpr int kLogDoneButton = 1;

// Devices dialog (our own): a drop-down per COM name, COM1..COM8.
inline constexpr int kDevicesDialogTemplate = 1310;
// First of eight consecutive ids. The dialog's template computes a row's id as this plus the row,
// 0 for COM1 up to 7 for COM8.
inline constexpr int kDeviceCom1Combo = 1311;
inline constexpr int kDeviceCom8Combo = 1318;
inline constexpr int kDevicesFileLabel = 1319;
inline constexpr int kDevicesSaveButton = 1320;
inline constexpr int kDevicesCancelButton = 2;

// RPM-Control dialog 1209.
inline constexpr int kRpmPolesEdit = 1176;
inline constexpr int kRpmFrequencyField = 1212;
inline constexpr int kRpmReadButton = 1213;
inline constexpr int kRpmWriteButton = 1214;
inline constexpr int kRpmElectricalRpmField = 1215;
inline constexpr int kRpmCalculateButton = 1216;
inline constexpr int kRpmRotorSpeedEdit = 1218;
inline constexpr int kRpmMotorRpmField = 1219;
inline constexpr int kRpmGearRatioEdit = 1220;
inline constexpr int kRpmSaveInputButton = 1221;
inline constexpr int kRpmPValueEdit = 1241;
inline constexpr int kRpmIValueEdit = 1242;
inline constexpr int kRpmDoneButton = 1;

}  // namespace orv::res
