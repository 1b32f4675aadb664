/*
 * Decides from USB ids alone whether a chip can bit-bang, without touching the device.
 */
#include "platform/serial_devices.h"

namespace orv::platform {
namespace {

constexpr std::uint16_t kFtdiVendor = 0x0403;
constexpr std::uint16_t kFt232rFamily = 0x6001;  // FT232AM/BM/R share it
constexpr std::uint16_t kFt232h = 0x6014;
constexpr std::uint16_t kFtX = 0x6015;
constexpr std::uint16_t kFt232rBcd = 0x0600;

}  // namespace

bool CanBitBang(std::uint16_t vendor_id, std::uint16_t product_id,
                std::optional<std::uint16_t> bcd_device) {
  if (vendor_id != kFtdiVendor) return false;
  if (product_id == kFt232h || product_id == kFtX) return true;
  // Only this product id needs the release number: 0x0400 fails, 0x0600 passes, and an unknown one
  // counts as capable.
  return product_id == kFt232rFamily && (!bcd_device || *bcd_device >= kFt232rBcd);
}

}  // namespace orv::platform
