// How the link drives the lines of a serial port: the user's choice of the
// line backend and its timing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv::link {

enum class LineMode {
  kAuto,     // by the port's kernel driver
  kNative,   // every step one access, holds counted in polls
  kLeanTty,  // USB-serial without bit-bang: only level changes, holds by time
};

struct LineOptions {
  LineMode mode = LineMode::kAuto;
  // The lean backend's wait between a change of data-in and a sample (see
  // link/lean_tty_backend.h); unset: the driver's own (see PortLineMode).
  std::optional<std::uint64_t> status_settle_ns = std::nullopt;
};

// The lean backend's settle time on drivers whose modem status is the copy
// of the chip's last interrupt report, for the samples the link does not
// prove through the loop-back (see link/loop_back_proof.h): two report
// intervals of 1 ms.
inline constexpr std::uint64_t kCachedStatusSettleNs = 2'000'000;

// What a port gets with `options` when its driver is `driver` (a Linux
// kernel driver or a Windows driver service, in any case) and the USB vendor
// of its device `usb_vendor_id` (0: none or not known): the lean backend for
// the USB-serial chips, by their driver, else by their maker's vendor id;
// the native one for any other port.
// On Windows' CDC-ACM driver (usbser) every RTS change is followed by DTR
// at its level, whatever the mode (link/dtr_after_rts_port.h).
// `status_is_copy`: its driver answers a status read from the copy of the
// chip's last report (the CH34x, PL2303 and CDC-ACM drivers, and any driver
// not known: the worse case), so the link proves its samples fresh.
// `settle_from_lag`: no settle time was given, so the lean backend derives
// it from the status lag its proofs measure (link/loop_back_proof.h).
// `may_fake_break`: a CH34x, some of which cannot hold a break.
struct PortLineMode {
  LineMode mode = LineMode::kNative;
  std::uint64_t status_settle_ns = 0;
  bool rts_waits_for_dtr = false;
  bool status_is_copy = false;
  bool settle_from_lag = false;
  bool may_fake_break = false;
};
PortLineMode ChoosePortLineMode(const LineOptions& options, std::string_view driver,
                                std::uint16_t usb_vendor_id = 0);

// "auto", "native", "lean-tty": the option's words; nullopt for another.
std::optional<LineMode> ParseLineMode(std::string_view word);

}  // namespace orv::link
