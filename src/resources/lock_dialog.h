// Template 1203, the Lock Functions dialog.
#pragma once

#include "resources/dialog_template.h"

namespace orv::resources {

const DialogTemplate& LockDialogTemplate();

}  // namespace orv::resources
