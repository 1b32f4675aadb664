// Template 1226, the Log File dialog.
#pragma once

#include "resources/dialog_template.h"

namespace orv::resources {

const DialogTemplate& LogDialogTemplate();

}  // namespace orv::resources
