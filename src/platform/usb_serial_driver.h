// Which driver a USB-serial chip has, from its USB vendor id: where the
// system does not name the driver (a browser's Web Serial port), the link
// still chooses its line mode by it (link::ChoosePortLineMode), and on
// Windows it still knows the class driver whose RTS waits for DTR.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv::platform {

// What a port that is no USB device reports: a line call there is still a
// round trip through the browser, but its status is live.
inline constexpr std::string_view kBrowserPortDriver = "web-serial";

enum class DriverNames { kLinux, kWindows };

// The chip maker's driver as Linux names it ("ch341-uart" for WCH,
// "pl2303" for Prolific, "cp210x" for Silicon Labs, "ftdi_sio" for FTDI)
// or as Windows names it ("ch341ser", "ser2pl", "silabser", "ftser2k"); for
// any other vendor the class driver ("cdc_acm", "usbser"), whose status is
// a copy of the last report, the worst case; kBrowserPortDriver without a
// vendor id.
std::string_view DriverOfUsbVendor(std::optional<std::uint16_t> vendor_id, DriverNames names);

}  // namespace orv::platform
