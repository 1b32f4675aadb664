/*
 * Holds the RPM-Control dialog as constant data. One table gives each control its id, kind, text,
 * rectangle and, where needed, a flag. The template ties that table to the dialog's id, title,
 * size and font, and the accessor hands it out. Of the edit fields and buttons, only number of
 * poles, gearbox ratio, Save Input, Read and Done start enabled, so the code that runs the dialog
 * has to enable the others before the user can reach them.
 */
#include "resources/rpm_dialog.h"

#include "resources/control_ids.h"

namespace orv::resources {
namespace {

using namespace orv::res;
using K = ControlKind;

// The instruction line runs across the top; below it the motor data, the
// figures, the controller buttons and the speed control values.
constexpr Control kControls[] = {
    {kStatic, K::kLabel, "1. set values Motor-Gearbox", {8, 7, 112, 8}},
    {kStatic, K::kLabel, "2. click \"Read\"", {124, 7, 62, 8}},
    {kStatic, K::kLabel, "3. type in desired rotorspeed", {190, 7, 118, 8}},
    {kStatic, K::kLabel, "4. \"calculate\"", {312, 7, 58, 8}},
    {kStatic, K::kLabel, "5. \"write\"", {374, 7, 56, 8}},

    // "Motor-Gearbox"
    {kStatic, K::kGroupBox, "Motor-Gearbox", {8, 22, 130, 72}},
    {kStatic, K::kLabel, "number of poles", {16, 38, 72, 8}},
    {kRpmPolesEdit, K::kEdit, "", {92, 36, 36, 12}},
    {kStatic, K::kLabel, "gearbox ratio 1:", {16, 56, 72, 8}},
    {kRpmGearRatioEdit, K::kEdit, "", {92, 54, 36, 12}},
    {kRpmSaveInputButton, K::kPushButton, "Save Input", {43, 74, 60, 14}},

    // "Max. Values": display fields, and the rotor speed the user types.
    {kStatic, K::kGroupBox, "Max. Values", {146, 22, 170, 112}},
    {kStatic, K::kLabel, "elec. freq. motorphase, Hz", {154, 38, 104, 8}},
    {kRpmFrequencyField, K::kEdit, "", {262, 36, 44, 12}, kDisabled},
    {kStatic, K::kLabel, "elec. freq. motorphase, RPM", {154, 56, 104, 8}},
    {kRpmElectricalRpmField, K::kEdit, "", {262, 54, 44, 12}, kDisabled},
    {kStatic, K::kLabel, "motor-RPM ", {154, 74, 104, 8}},
    {kRpmMotorRpmField, K::kEdit, "", {262, 72, 44, 12}, kDisabled},
    {kStatic, K::kLabel, "desired rotorspeed, RPM", {154, 92, 104, 8}},
    {kRpmRotorSpeedEdit, K::kEdit, "", {262, 90, 44, 12}, kDisabled},
    {kRpmCalculateButton, K::kPushButton, "Calculate", {201, 112, 60, 14}, kDisabled},

    // "Controller"
    {kStatic, K::kGroupBox, "Controller", {324, 22, 106, 42}},
    {kRpmReadButton, K::kPushButton, "Read", {332, 38, 42, 14}, kDefaultButton},
    {kRpmWriteButton, K::kPushButton, "Write", {380, 38, 42, 14}, kDisabled},

    // "P/I - Control"
    {kStatic, K::kGroupBox, "P/I - Control", {324, 70, 106, 76}},
    {kStatic, K::kLabel, "P-Value (1-10)", {332, 86, 62, 8}},
    {kRpmPValueEdit, K::kEdit, "", {398, 84, 24, 12}, kDisabled},
    {kStatic, K::kLabel, "I-Value (1-5)", {332, 104, 62, 8}},
    {kRpmIValueEdit, K::kEdit, "", {398, 102, 24, 12}, kDisabled},
    {kStatic, K::kLabel, "1: soft   5(10): hard", {332, 126, 90, 8}},

    {kRpmDoneButton, K::kPushButton, "Done", {370, 160, 60, 14}},
};

// The size leaves a margin of 8 round the controls: Done ends at 370 + 60 = 430 of 438 across and
// at 160 + 14 = 174 of 182 down. A control moved past those edges needs a larger size here too.
constexpr DialogTemplate kRpmDialog{
    kRpmDialogTemplate, "RPM-Control", 438, 182, "MS Sans Serif", 8, kControls,
};

}  // namespace

// Returns a reference to a constant with static storage, so a caller may keep it for the whole
// run.
const DialogTemplate& RpmDialogTemplate() {
  return kRpmDialog;
}

}  // namespace orv::resources
