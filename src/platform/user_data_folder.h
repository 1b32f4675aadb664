// The user's own folder of the window program, where it keeps its setup file
// and its temporary file when the desktop's launcher starts it.
#pragma once

#include <string>

namespace orv::platform {

// $XDG_DATA_HOME/orventa, else $HOME/.local/share/orventa (each variable
// given as its value, nullptr or "" when unset); "" when neither is set. A
// relative XDG_DATA_HOME is ignored, as the XDG base directory rules say.
std::string UserDataFolder(const char* xdg_data_home, const char* home);

// Makes `folder` and its parents where missing. false with the system's
// reason in *error when it cannot be made or is no folder.
bool MakeUserDataFolder(const std::string& folder, std::string* error);

}  // namespace orv::platform
