#include "link/line_options.h"

#include <array>
#include <cctype>
#include <string>

#include "platform/usb_serial_driver.h"

namespace orv::link {
namespace {

// A USB-serial chip family without a bit-bang mode the link can use: every
// line call is a USB transfer, so only the lean backend is fast enough.
struct UsbSerialFamily {
  // The drivers of its ttys as Linux names them, then its driver services
  // as Windows names them (Windows takes them in any case: written here in
  // lower case); "" fills a row.
  std::array<std::string_view, 4> drivers;
  // The chip maker's USB vendor id: chooses where the driver is none of
  // these; 0 for a class driver, which any maker's device may have.
  std::uint16_t vendor_id;
  // The modem status a read answers is the copy of the chip's last
  // interrupt report (TIOCMGET, GetCommModemStatus).
  bool cached_status;
  // Some of its chips cannot hold a break: the driver sends a NUL byte at
  // the lowest rate instead.
  bool may_fake_break = false;
};

constexpr std::array kUsbSerialFamilies{
    UsbSerialFamily{{"ch341-uart", "ch341", "ch341ser", "ch341ser_a64"}, 0x1A86, true, true},
    UsbSerialFamily{{"pl2303", "ser2pl", "ser2pl64"}, 0x067B, true},
    UsbSerialFamily{{"cdc_acm", "usbser"}, 0, true},
    UsbSerialFamily{{"cp210x", "silabser"}, 0x10C4, false},
    UsbSerialFamily{{"ftdi_sio", "ftser2k"}, 0x0403, false},
    // Any port a browser offers that is no USB device: each line call is a
    // round trip through the browser all the same.
    UsbSerialFamily{{platform::kBrowserPortDriver}, 0, false},
};

// The drivers of the mainboard's own UARTs (8250 and 16550 families, on
// Linux and on Windows): a status read reads the chip's register.
constexpr std::array<std::string_view, 2> kLiveStatusDrivers{"serial8250", "serial"};

std::string Lowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

const UsbSerialFamily* FamilyOf(std::string_view driver, std::uint16_t usb_vendor_id) {
  const std::string lower = Lowered(driver);
  for (const UsbSerialFamily& family : kUsbSerialFamilies) {
    for (std::string_view name : family.drivers) {
      if (!name.empty() && name == lower) return &family;
    }
  }
  if (usb_vendor_id == 0) return nullptr;
  for (const UsbSerialFamily& family : kUsbSerialFamilies) {
    if (family.vendor_id == usb_vendor_id) return &family;
  }
  return nullptr;
}

// The drivers that send an RTS change only with the next DTR change.
constexpr std::array<std::string_view, 1> kRtsWithDtrDrivers{"usbser"};

struct ModeWord {
  std::string_view word;
  LineMode mode;
};

constexpr std::array kModeWords{
    ModeWord{"auto", LineMode::kAuto},
    ModeWord{"native", LineMode::kNative},
    ModeWord{"lean-tty", LineMode::kLeanTty},
};

}  // namespace

PortLineMode ChoosePortLineMode(const LineOptions& options, std::string_view driver,
                                std::uint16_t usb_vendor_id) {
  const UsbSerialFamily* family = FamilyOf(driver, usb_vendor_id);
  PortLineMode chosen;
  chosen.mode = options.mode != LineMode::kAuto ? options.mode
                : family != nullptr             ? LineMode::kLeanTty
                                                : LineMode::kNative;
  bool live = family != nullptr && !family->cached_status;
  const std::string lower = Lowered(driver);
  for (std::string_view uart : kLiveStatusDrivers) {
    if (family == nullptr && lower == uart) live = true;
  }
  chosen.status_is_copy = !live;  // unknown: assume the worse case
  chosen.settle_from_lag = chosen.status_is_copy && !options.status_settle_ns;
  chosen.may_fake_break = family != nullptr && family->may_fake_break;
  chosen.status_settle_ns = options.status_settle_ns.value_or(live ? 0 : kCachedStatusSettleNs);
  for (std::string_view name : kRtsWithDtrDrivers) chosen.rts_waits_for_dtr |= name == lower;
  return chosen;
}

std::optional<LineMode> ParseLineMode(std::string_view word) {
  for (const ModeWord& row : kModeWords) {
    if (row.word == word) return row.mode;
  }
  return std::nullopt;
}

}  // namespace orv::link
