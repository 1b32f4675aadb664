// COM names that stand for FTDI cables driven in bit-bang mode, as the
// user maps them: "COM1=ftdi" (the first FTDI chip) or "COM1=ftdi:SERIAL".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ftdi_chip.h"
#include "platform/serial_devices.h"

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

// Reads one --port-device option: "COMn=ftdi[:SERIAL]" into `ftdi`, any
// other ("COMn=/dev/PATH") into `devices`; the COM name leaves the other
// map, so the last mapping of a name holds. false with a one-line reason in
// `*error`, both maps unchanged, when it is malformed.
bool ParsePortDevice(std::string_view option, std::map<std::string, std::string>* devices,
                     std::map<std::string, FtdiSelector>* ftdi, std::string* error);

// The FTDI chip that can bit-bang behind the tty at `path`, as sysfs below
// `roots` shows it; nullopt for any other tty, and for a chip without a
// serial number, which could not be told from another one. On Windows the
// chip behind a COM port ("COM12", "\\.\COM12"), found by the port's
// number, unless the Ports class of `roots` shows another device there.
// The build picks the system's file.
std::optional<FtdiSelector> BitBangChipOfTty(const std::string& path, const SysfsRoots& roots);
// The chip that may stand behind a COM name no mapping names, by the
// system's own numbering of its ports: on Windows the chip whose serial
// driver has that COM port ("COM3": the chip on COM3, if any), as for a
// COM name mapped to "COM3"; nullopt elsewhere, where COMn is a mainboard
// UART.
std::optional<FtdiSelector> BitBangChipOfComName(std::string_view com_name,
                                                 const SysfsRoots& roots);

class FtdiPorts {
 public:
  // `ports`: the COM names mapped to "ftdi[:SERIAL]". `ttys`: the COM names
  // mapped to device paths; one whose device is, by sysfs below `roots`, an
  // FTDI chip that can bit-bang and has a serial number stands for that
  // chip as well, and so does a name without a mapping whose own port is
  // one (BitBangChipOfComName), unless `ttys_bit_bang` is false.
  FtdiPorts(FtdiChips& chips, std::map<std::string, FtdiSelector> ports,
            std::map<std::string, std::string> ttys = {}, bool ttys_bit_bang = true,
            SysfsRoots roots = {})
      : chips_(chips),
        ports_(std::move(ports)),
        ttys_(std::move(ttys)),
        ttys_bit_bang_(ttys_bit_bang),
        roots_(std::move(roots)) {}

  // The chip `com_name` stands for now, or nullopt: the name is a tty.
  std::optional<FtdiSelector> Find(std::string_view com_name) const;
  // The user mapped `com_name` to a chip ("ftdi[:SERIAL]"), not to a tty:
  // there is no tty to fall back to when the chip does not open.
  bool MappedToChip(std::string_view com_name) const {
    return ports_.count(std::string(com_name)) != 0;
  }
  FtdiChips& chips() const { return chips_; }

 private:
  FtdiChips& chips_;
  std::map<std::string, FtdiSelector> ports_;
  std::map<std::string, std::string> ttys_;
  bool ttys_bit_bang_;
  SysfsRoots roots_;
};

}  // namespace orv::platform
