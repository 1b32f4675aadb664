#include "dialogs/lock_functions.h"

#include <cstdint>

#include "app/application.h"
#include "app/text_format.h"
#include "dialogs/service_dialog.h"
#include "protocol/parameter_map.h"
#include "resources/control_ids.h"
#include "resources/lock_dialog.h"

namespace orv::dialogs {
namespace {

using namespace orv::res;
using namespace orv::protocol;

}  // namespace

void LockFunctionsDialog::Open(ui::Window& main) {
  if (!MayOpenServiceDialog(app_, main)) return;
  app_.desktop().RunModal(resources::LockDialogTemplate(), &main, *this);
}

void LockFunctionsDialog::OnCommand(ui::Window& window, int id) {
  app_.BeginCommand();
  switch (CommandId(id)) {
    case kLockReadButton:
      Read(window);
      break;
    case kLockWriteButton:
      Write(window);
      break;
    case kOkCommand:
    case kCancelCommand:
      CloseClearingMainStatus(app_, window, CommandId(id));
      break;
    default:
      break;
  }
}

void LockFunctionsDialog::Read(ui::Window& window) {
  protocol::SetupProtocol& protocol = app_.protocol();
  settings::FormState& form = app_.state().form;
  if (protocol.ConnectSetup() != 0) return;

  const int high = protocol.ReadCell(kControllerTypeCell);
  std::string version_text = app::FormatInt("V %02X", high) + ".";
  form.version_word = high * 256;
  const int low = protocol.ReadCell(kVersionByteCell);
  version_text += app::FormatInt("%02X", low);
  form.version_word += low;
  if (form.version_word == kVersionWordRefused) {
    app_.shell().Message(nullptr, "Available after setup with RC!", "ERROR!");
    return;
  }

  const int features = protocol.ReadCell(kFeatureByteCell);
  version_text += "-" + app::FormatInt("%02X", features);
  form.feature_byte = static_cast<std::uint8_t>(features);
  if (ui::Window* main = app_.shell().main_window()) {
    main->SetItemText(kVersionField, version_text);
  }

  if (protocol.ReadCell(kNeededSoftwareCell) > kSoftwareVersion) {
    app_.shell().Message(nullptr, "Please download the latest version of this software!", "ERROR!");
    return;
  }
  if (!HasLocks(form.version_word)) {
    app_.shell().Message(nullptr, "Function not available with \nthis version of controller!",
                         "ERROR!");
    return;
  }

  const auto lock_byte = static_cast<std::uint8_t>(protocol.ReadCell(kLockByteCell));
  app_.state().dialogs.lock_byte = lock_byte;
  window.EnableItem(kLockRcSetupCheck, true);
  window.EnableItem(kLockTestprogramCheck, true);
  window.EnableItem(kLockWriteButton, true);
  window.CheckItem(kLockRcSetupCheck, (lock_byte & kLockRcSetupAllowed) == 0);
  window.CheckItem(kLockTestprogramCheck, (lock_byte & kLockTestprogramLocked) != 0);

  app_.desktop().Beep();
  ShowOnMainStatus(app_, "ok");
}

void LockFunctionsDialog::Write(ui::Window& window) {
  protocol::SetupProtocol& protocol = app_.protocol();
  if (protocol.ConnectSetup() != 0) return;

  std::uint8_t lock_byte = app_.state().dialogs.lock_byte;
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

  if (protocol.WriteCell(kLockByteCell, lock_byte) != 0) {
    ShowSecondWritingError(app_);
    return;
  }
  ShowOnMainStatus(app_, "ok");
  app_.desktop().Beep();
}

}  // namespace orv::dialogs
