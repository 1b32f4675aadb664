// Template 1209, the RPM-Control dialog.
#pragma once

#include "resources/dialog_template.h"

namespace orv::resources {

const DialogTemplate& RpmDialogTemplate();

}  // namespace orv::resources
