#include "link/line_options.h"

#include <array>

namespace orv::link {
namespace {

struct DriverRow {
  std::string_view driver;  // as sysfs names it
  bool cached_status;       // TIOCMGET answers from the last interrupt report
};

// USB-serial drivers without a bit-bang mode the link can use: every line
// call is a USB transfer, so only the lean backend is fast enough.
constexpr std::array kUsbSerialDrivers{
    DriverRow{"ch341-uart", true}, DriverRow{"ch341", true},  DriverRow{"pl2303", true},
    DriverRow{"cdc_acm", true},    DriverRow{"cp210x", false}, DriverRow{"ftdi_sio", false},
};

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

PortLineMode ChoosePortLineMode(const LineOptions& options, std::string_view driver) {
  const DriverRow* row = nullptr;
  for (const DriverRow& r : kUsbSerialDrivers) {
    if (r.driver == driver) row = &r;
  }
  PortLineMode chosen;
  chosen.mode = options.mode != LineMode::kAuto ? options.mode
                : row != nullptr                ? LineMode::kLeanTty
                                                : LineMode::kNative;
  const bool cached = row == nullptr || row->cached_status;  // unknown: assume the worst
  chosen.status_settle_ns =
      options.status_settle_ns.value_or(cached ? kCachedStatusSettleNs : 0);
  return chosen;
}

std::optional<LineMode> ParseLineMode(std::string_view word) {
  for (const ModeWord& row : kModeWords) {
    if (row.word == word) return row.mode;
  }
  return std::nullopt;
}

}  // namespace orv::link
