// The user's lasting COM-name mapping, ports.conf: which device each COM
// name opens, one "COMn=DEVICE" line each in the forms --port-device takes
// (a device path, "ftdi" or "ftdi:SERIAL"), with blank lines and "#"
// comments. Every program applies it at start; --port-device overrides it
// for one run.
#pragma once

#include <map>
#include <string>

#include "platform/ftdi_chip.h"

namespace orv::platform {

// $XDG_CONFIG_HOME/orventa/ports.conf, else $HOME/.config/orventa/ports.conf
// (either given as the variable's value, nullptr or "" when unset); "" when
// neither is set. A relative XDG_CONFIG_HOME is ignored, as the XDG base
// directory rules say.
std::string PortConfigPath(const char* xdg_config_home, const char* home);

// This user's ports.conf as the system places it: PortConfigPath of the
// environment on Linux, %APPDATA%\orventa\ports.conf on Windows; "" when the
// environment names no folder. The build picks the system's file.
std::string UserPortConfigPath();

// Reads the mapping, COM name to DEVICE as written, into `mapping` (over
// what it holds). A missing file is an empty mapping. Returns false, with
// "PATH, line N: reason" in *error, when the file cannot be read or a line
// is not what --port-device takes; `mapping` is then left as it was, so a
// broken file maps nothing.
bool ReadPortConfig(const std::string& path, std::map<std::string, std::string>* mapping,
                    std::string* error);

// Reads the file and applies each line as the --port-device option would:
// device paths into `devices`, FTDI chips into `ftdi`. false as ReadPortConfig
// says, with both maps unchanged.
bool ApplyPortConfig(const std::string& path, std::map<std::string, std::string>* devices,
                     std::map<std::string, FtdiSelector>* ftdi, std::string* error);

// Writes the mapping (COM name to DEVICE), one line per COM name in order, creating the folder;
// the old file is replaced only once the new one is complete. Returns false
// with the reason in *error.
bool WritePortConfig(const std::string& path, const std::map<std::string, std::string>& mapping,
                     std::string* error);

}  // namespace orv::platform
