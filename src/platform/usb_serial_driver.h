// Which kernel driver a USB-serial chip would have on Linux, from its USB
// vendor id: where the system does not name the driver (a browser's Web
// Serial port), the link still chooses its line mode by it
// (link::ChoosePortLineMode).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv::platform {

// What a port that is no USB device reports: a line call there is still a
// round trip through the browser, but its status is live.
inline constexpr std::string_view kBrowserPortDriver = "web-serial";

// "ch341-uart" (WCH), "pl2303" (Prolific), "cp210x" (Silicon Labs),
// "ftdi_sio" (FTDI), "cdc_acm" for any other vendor (the class driver: its
// status is a copy of the last report, the worst case); kBrowserPortDriver
// without a vendor id.
std::string_view DriverOfUsbVendor(std::optional<std::uint16_t> vendor_id);

}  // namespace orv::platform
