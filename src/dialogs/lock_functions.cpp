/*
 * Shows two bits of the controller's lock cell as check boxes and writes them back. Read
 * identifies the controller first and fetches the lock byte last, so a refusal on the way stores
 * no lock byte and enables no control. Write starts from the byte that Read left in the shared
 * state, so it needs a successful Read before it.
 */
#include "dialogs/lock_functions.h"

#include <cstdint>

#include "dialogs/service_dialog.h"
#include "protocol/parameter_map.h"
#include "resources/control_ids.h"
#include "resources/lock_dialog.h"
#include "shell/text_format.h"

namespace orv::dialogs {
namespace {

using namespace orv::res;
using namespace orv::protocol;

}  // namespace

void LockFunctionsDialog::Open(ui::Window& main) {
  if (!MayOpenServiceDialog(shell_, form_, main)) return;
  shell_.desktop().RunModal(resources::LockDialogTemplate(), &main, *this);
}

void LockFunctionsDialog::OnCommand(ui::Window& window, int id) {
  RunDialogCommand(shell_, protocol_.link(), [&] {
    switch (CommandId(id)) {
      case kLockReadButton:
        Read(window);
        break;
      case kLockWriteButton:
        Write(window);
        break;
      case kOkCommand:
      case kCancelCommand:
        CloseClearingMainStatus(shell_, window, CommandId(id));
        break;
      default:
        break;
    }
  });
}

void LockFunctionsDialog::Read(ui::Window& window) {
  protocol::SetupProtocol& protocol = protocol_;
  settings::FormState& form = form_;
  if (protocol.ConnectSetup() != 0) return;

  const int high = protocol.ReadCell(kControllerTypeCell);
  std::string version_text = shell::FormatInt("V %02X", high) + ".";
  // The type byte is the high half of the word: 0x21 with a version byte of 0x05 gives 0x2105 and
  // the text "V 21.05".
  form.version_word = high * 256;
  const int low = protocol.ReadCell(kVersionByteCell);
  version_text += shell::FormatInt("%02X", low);
  form.version_word += low;
  // The word is already in the form state at this point, so it stays there even when this or a
  // later check refuses.
  if (form.version_word == kVersionWordRefused) {
    shell_.Message(nullptr, "Available after setup with RC!", "ERROR!");
    return;
  }

  const int features = protocol.ReadCell(kFeatureByteCell);
  version_text += "-" + shell::FormatInt("%02X", features);
  form.feature_byte = static_cast<std::uint8_t>(features);
  if (ui::Window* main = shell_.main_window()) {
    main->SetItemText(kVersionField, version_text);
  }

  // A controller that needs exactly this software version passes; only a higher number is refused.
  if (protocol.ReadCell(kNeededSoftwareCell) > kSoftwareVersion) {
    shell_.Message(nullptr, "Please download the latest version of this software!", "ERROR!");
    return;
  }
  if (!HasLocks(form.version_word)) {
    shell_.Message(nullptr, "Function not available with \nthis version of controller!", "ERROR!");
    return;
  }

  const auto lock_byte = static_cast<std::uint8_t>(protocol.ReadCell(kLockByteCell));
  state_.lock_byte = lock_byte;
  window.EnableItem(kLockRcSetupCheck, true);
  window.EnableItem(kLockTestprogramCheck, true);
  window.EnableItem(kLockWriteButton, true);
  // A checked box means locked, but the two bits have opposite senses: the first is set when RC
  // setup is allowed, the second when the test program is locked. A byte with both bits set shows
  // RC setup unchecked and the test program checked.
  window.CheckItem(kLockRcSetupCheck, (lock_byte & kLockRcSetupAllowed) == 0);
  window.CheckItem(kLockTestprogramCheck, (lock_byte & kLockTestprogramLocked) != 0);

  shell_.desktop().Beep();
  ShowOnMainStatus(shell_, "ok");
}

void LockFunctionsDialog::Write(ui::Window& window) {
  protocol::SetupProtocol& protocol = protocol_;
  if (protocol.ConnectSetup() != 0) return;

  // The change is made on a copy, and the stored byte stays as read. A second Write still comes
  // out right, because both bits are set afresh from the boxes each time.
  std::uint8_t lock_byte = state_.lock_byte;
  if (window.IsItemChecked(kLockRcSetupCheck)) {
    lock_byte &= static_cast<std::uint8_t>(~kLockRcSetupAllowed);
  } else {
    lock_byte |= kLockRcSetupAllowed;
  }
  if (window.IsItemChecked(kLockTestprogramCheck)) {
    lock_byte |= kLockTestprogramLocked;
  } else {
    lock_byte &= static_cast<std::uint8_t>(~kLockTestprogramLocked);
  }

  // The status text and the beep follow only a write that returned 0; a failure shows the writing
  // error instead.
  if (protocol.WriteCell(kLockByteCell, lock_byte) != 0) {
    ShowSecondWritingError(shell_);
    return;
  }
  ShowOnMainStatus(shell_, "ok");
  shell_.desktop().Beep();
}

}  // namespace orv::dialogs
