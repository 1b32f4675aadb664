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
  DriverNames names;
  std::string_view driver;
  std::uint64_t settle_ns;
  bool rts_waits_for_dtr;
};

TEST(UsbSerialDriver, EveryBrowserPortIsDrivenLeanWithItsChipsSettleTime) {
  constexpr std::uint64_t kCached = link::kCachedStatusSettleNs;
  constexpr DriverNames kLinux = DriverNames::kLinux;
  constexpr DriverNames kWindows = DriverNames::kWindows;
  const VendorCase cases[] = {
      {0x1A86, kLinux, "ch341-uart", kCached, false},  // CH340/CH341
      {0x067B, kLinux, "pl2303", kCached, false},
      {0x10C4, kLinux, "cp210x", 0, false},
      {0x0403, kLinux, "ftdi_sio", 0, false},
      {0x2341, kLinux, "cdc_acm", kCached, false},           // any other vendor
      {std::nullopt, kLinux, kBrowserPortDriver, 0, false},  // no USB device
      {0x1A86, kWindows, "ch341ser", kCached, false},
      {0x10C4, kWindows, "silabser", 0, false},
      {0x2341, kWindows, "usbser", kCached, true},  // RTS goes out with DTR
      {std::nullopt, kWindows, kBrowserPortDriver, 0, false},
  };
  for (const VendorCase& c : cases) {
    SCOPED_TRACE(std::string(c.driver));
    const std::string_view driver = DriverOfUsbVendor(c.vendor_id, c.names);
    EXPECT_EQ(driver, c.driver);
    const link::PortLineMode mode = link::ChoosePortLineMode({}, driver, c.vendor_id.value_or(0));
    EXPECT_EQ(mode.mode, link::LineMode::kLeanTty);
    EXPECT_EQ(mode.status_settle_ns, c.settle_ns);
    EXPECT_EQ(mode.rts_waits_for_dtr, c.rts_waits_for_dtr);
  }
}

}  // namespace
}  // namespace orv::platform
