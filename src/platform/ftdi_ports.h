// COM names that stand for FTDI cables driven in bit-bang mode, as the
// user maps them: "COM1=ftdi" (the first FTDI chip) or "COM1=ftdi:SERIAL".
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/ftdi_chip.h"

namespace orv::platform {

// The device text of such a mapping.
inline constexpr std::string_view kFtdiDevice = "ftdi";

// True when the device part of a "COMn=DEVICE" option names an FTDI chip
// ("ftdi" or "ftdi:..."), so that the option is one for ParseFtdiMapping.
bool NamesFtdiChip(std::string_view option);

// Reads one "COMn=ftdi[:SERIAL]" option into `ports` (a later mapping of a
// COM name replaces an earlier one). false with a one-line reason in
// `*error`, and `ports` unchanged, when it is malformed.
bool ParseFtdiMapping(std::string_view option, std::map<std::string, FtdiSelector>* ports,
                      std::string* error);

class FtdiPorts {
 public:
  FtdiPorts(FtdiChips& chips, std::map<std::string, FtdiSelector> ports)
      : chips_(chips), ports_(std::move(ports)) {}

  // The chip `com_name` stands for, or nullptr for a name mapped elsewhere.
  const FtdiSelector* Find(std::string_view com_name) const {
    auto it = ports_.find(std::string(com_name));
    return it == ports_.end() ? nullptr : &it->second;
  }
  FtdiChips& chips() const { return chips_; }

 private:
  FtdiChips& chips_;
  std::map<std::string, FtdiSelector> ports_;
};

}  // namespace orv::platform
