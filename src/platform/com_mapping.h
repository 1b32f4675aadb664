// The user's mapping of COM names to devices ("COM1=/dev/ttyUSB0").
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace orv::platform {

// Reads one mapping option "COMn=DEVICE" (n 1..8, "com" in any case, the
// device as NamesDevice takes it) into `devices`, where a later mapping of
// the same COM name replaces an earlier one. Returns false with a one-line
// reason in `*error` and leaves `devices` unchanged when the option is
// malformed.
bool ParseComMapping(std::string_view option, std::map<std::string, std::string>* devices,
                     std::string* error);

// Whether a mapping's device text can name a device on this system: an
// absolute path on Linux; a COM name of any number ("COM12") or a device
// path ("\\.\COM12") on Windows. The build picks the system's file.
bool NamesDevice(std::string_view device);
// What NamesDevice takes, for the message: "an absolute path".
std::string_view DeviceRule();

}  // namespace orv::platform
