// A port known only by its USB vendor id (a browser's Web Serial port) gets
// the driver its chip has on Linux, and with it the same line mode.
#include "platform/usb_serial_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "link/line_options.h"

namespace orv::platform {
namespace {

struct VendorCase {
  std::optional<std::uint16_t> vendor_id;
  std::string_view driver;
  std::uint64_t settle_ns;
};

TEST(UsbSerialDriver, EveryBrowserPortIsDrivenLeanWithItsChipsSettleTime) {
  const VendorCase cases[] = {
      {0x1A86, "ch341-uart", link::kCachedStatusSettleNs},  // CH340/CH341
      {0x067B, "pl2303", link::kCachedStatusSettleNs},
      {0x10C4, "cp210x", 0},
      {0x0403, "ftdi_sio", 0},
      {0x2341, "cdc_acm", link::kCachedStatusSettleNs},  // any other vendor
      {std::nullopt, kBrowserPortDriver, 0},              // no USB device
  };
  for (const VendorCase& c : cases) {
    SCOPED_TRACE(std::string(c.driver));
    EXPECT_EQ(DriverOfUsbVendor(c.vendor_id), c.driver);
    const link::PortLineMode mode =
        link::ChoosePortLineMode({}, DriverOfUsbVendor(c.vendor_id), c.vendor_id.value_or(0));
    EXPECT_EQ(mode.mode, link::LineMode::kLeanTty);
    EXPECT_EQ(mode.status_settle_ns, c.settle_ns);
  }
}

}  // namespace
}  // namespace orv::platform
