/*
 * Picks a driver name from a USB vendor id through one small table, in either the Linux or the
 * Windows spelling.
 */
#include "platform/usb_serial_driver.h"

#include <array>

namespace orv::platform {
namespace {

struct VendorRow {
  std::uint16_t vendor_id;  // 0: the class driver, for any other vendor
  std::string_view linux_driver;
  std::string_view windows_driver;
};

constexpr std::array kVendors{
    VendorRow{0x1A86, "ch341-uart", "ch341ser"}, VendorRow{0x067B, "pl2303", "ser2pl"},
    VendorRow{0x10C4, "cp210x", "silabser"},     VendorRow{0x0403, "ftdi_sio", "ftser2k"},
    VendorRow{0, "cdc_acm", "usbser"},
};

}  // namespace

std::string_view DriverOfUsbVendor(std::optional<std::uint16_t> vendor_id, DriverNames names) {
  if (!vendor_id) return kBrowserPortDriver;
  // The class driver row is the fallback and must stay last in the table: an unlisted vendor such
  // as 0x1234 matches no row and keeps it.
  const VendorRow* row = &kVendors.back();
  for (const VendorRow& vendor : kVendors) {
    if (vendor.vendor_id == *vendor_id) row = &vendor;
  }
  return names == DriverNames::kWindows ? row->windows_driver : row->linux_driver;
}

}  // namespace orv::platform
