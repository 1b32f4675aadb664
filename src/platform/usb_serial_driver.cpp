#include "platform/usb_serial_driver.h"

#include <array>

namespace orv::platform {
namespace {

struct VendorRow {
  std::uint16_t vendor_id;
  std::string_view driver;
};

constexpr std::array kVendors{
    VendorRow{0x1A86, "ch341-uart"},
    VendorRow{0x067B, "pl2303"},
    VendorRow{0x10C4, "cp210x"},
    VendorRow{0x0403, "ftdi_sio"},
};

}  // namespace

std::string_view DriverOfUsbVendor(std::optional<std::uint16_t> vendor_id) {
  if (!vendor_id) return kBrowserPortDriver;
  for (const VendorRow& row : kVendors) {
    if (row.vendor_id == *vendor_id) return row.driver;
  }
  return "cdc_acm";
}

}  // namespace orv::platform
