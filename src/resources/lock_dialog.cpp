/*
 * Describes the Lock Functions dialog as constant data for the window layers. Read and End are the
 * only controls a user can operate at first; both check boxes and Write start disabled and have to
 * be enabled by the program.
 */
#include "resources/lock_dialog.h"

#include "resources/control_ids.h"

namespace orv::resources {
namespace {

using namespace orv::res;
using K = ControlKind;

// The locks stay disabled until a Read has shown what the controller holds.
constexpr Control kControls[] = {
    {kStatic, K::kGroupBox, "Options", {10, 8, 112, 52}},
    {kLockRcSetupCheck, K::kCheckBox, "lock RC-setup", {20, 23, 94, 10}, kDisabled},
    {kLockTestprogramCheck, K::kCheckBox, "lock testprogram", {20, 40, 94, 10}, kDisabled},

    {kLockReadButton, K::kPushButton, "Read", {140, 12, 56, 14}},
    {kLockWriteButton, K::kPushButton, "Write", {140, 32, 56, 14}, kDisabled},
    {kCancelCommand, K::kPushButton, "End", {140, 72, 56, 14}},
};

constexpr DialogTemplate kLockDialog{
    kLockDialogTemplate, "Lock Functions", 208, 95, "MS Sans Serif", 8, kControls,
};

}  // namespace

// The template has static storage, so the reference stays valid for the whole run.
const DialogTemplate& LockDialogTemplate() {
  return kLockDialog;
}

}  // namespace orv::resources
