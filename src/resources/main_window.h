// Template 1134, the main window, and its menu 150.
#pragma once

#include "resources/dialog_template.h"

namespace orv::resources {

const DialogTemplate& MainWindowTemplate();
const Menu& MainMenu();

}  // namespace orv::resources
