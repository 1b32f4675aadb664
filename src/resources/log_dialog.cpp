/*
 * Describes the Log File dialog as constant data: four read-only counter fields beside the buttons
 * Read, Reset, Write and Done. The counter ids also occur in the main window, so a lookup by id
 * must be given this template to find these fields and not the hidden ones.
 */
#include "resources/log_dialog.h"

#include "resources/control_ids.h"

namespace orv::resources {
namespace {

using namespace orv::res;
using K = ControlKind;

// The counters are shown only; Reset and Write wait for a Read.
constexpr Control kControls[] = {
    {kStatic, K::kGroupBox, "Cut Off", {10, 8, 102, 82}},
    {kStatic, K::kLabel, "transmitter failure", {18, 24, 64, 8}},
    {kTransmitterCounterField, K::kEdit, "", {84, 22, 20, 12}, kReadOnly},
    {kStatic, K::kLabel, "overtemperature", {18, 40, 64, 8}},
    {kOvertempCounterField, K::kEdit, "", {84, 38, 20, 12}, kReadOnly},
    {kStatic, K::kLabel, "undervoltage", {18, 56, 64, 8}},
    {kUndervoltageCounterField, K::kEdit, "", {84, 54, 20, 12}, kReadOnly},
    {kStatic, K::kLabel, "blocked motor", {18, 72, 64, 8}},
    {kBlockedCounterField, K::kEdit, "", {84, 70, 20, 12}, kReadOnly},

    {kLogReadButton, K::kPushButton, "Read", {122, 12, 46, 14}},
    {kLogResetButton, K::kPushButton, "Reset", {122, 32, 46, 14}, kDisabled},
    {kLogWriteButton, K::kPushButton, "Write", {122, 52, 46, 14}, kDisabled},
    {kLogDoneButton, K::kPushButton, "Done", {122, 110, 46, 14}},
};

// The initializer ends at the controls, so menu keeps its default nullptr and centered stays true.
constexpr DialogTemplate kLogDialog{
    kLogDialogTemplate, "Log File", 176, 133, "MS Sans Serif", 8, kControls,
};

}  // namespace

const DialogTemplate& LogDialogTemplate() {
  return kLogDialog;
}

}  // namespace orv::resources
