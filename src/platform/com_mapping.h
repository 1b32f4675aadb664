// The user's mapping of COM names to devices ("COM1=/dev/ttyUSB0").
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace orv::platform {

// Reads one mapping option "COMn=PATH" (n 1..8, "com" in any case, the
// path absolute) into `devices`, where a later mapping of the same COM
// name replaces an earlier one. Returns false with a one-line reason in
// `*error` and leaves `devices` unchanged when the option is malformed.
bool ParseComMapping(std::string_view option, std::map<std::string, std::string>* devices,
                     std::string* error);

}  // namespace orv::platform
