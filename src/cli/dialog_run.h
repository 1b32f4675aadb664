// A service dialog run from the command line: the main window's command
// opens it, and a script of user actions runs in its modal run.
#pragma once

#include <functional>
#include <string_view>

#include "cli/session.h"

namespace orv::cli {

// `open` triggers the main window's command; `script` does the user's steps
// in the dialog and returns whether they all worked (a script that leaves
// the dialog open gets the End command). True when the dialog opened and
// the script worked.
bool RunServiceDialog(Session& session, std::string_view what, int template_id,
                      const std::function<bool()>& open,
                      const std::function<bool(ui::HeadlessWindow&)>& script);

}  // namespace orv::cli
