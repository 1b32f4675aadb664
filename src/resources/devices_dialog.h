// Template 1310, the Devices dialog: which device each COM name opens.
#pragma once

#include "resources/dialog_template.h"

namespace orv::resources {

const DialogTemplate& DevicesDialogTemplate();

}  // namespace orv::resources
