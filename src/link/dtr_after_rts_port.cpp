/*
 * Forwards line changes to the wrapped port and remembers the last DTR level it accepted, so that
 * an RTS change can be followed by a DTR call repeating that level.
 */
#include "link/dtr_after_rts_port.h"

namespace orv::link {

using platform::LineEscape;

bool DtrAfterRtsPort::Escape(LineEscape escape) {
  switch (escape) {
    case LineEscape::kSetDtr:
    case LineEscape::kClrDtr:
      if (!port_->Escape(escape)) return false;
      dtr_ = escape == LineEscape::kSetDtr ? 1 : 0;
      return true;
    case LineEscape::kSetRts:
    case LineEscape::kClrRts:
      if (dtr_ == kUnknown) {
        failure_ = port_->Device() +
                   ": the clock line was to change before DTR had a level to send it with "
                   "(Windows' usbser driver sends RTS only with DTR)";
        return false;
      }
      // With DTR at 1, kClrRts goes out as kClrRts and then kSetDtr; if the first call fails, the
      // second is not made.
      return port_->Escape(escape) &&
             port_->Escape(dtr_ != 0 ? LineEscape::kSetDtr : LineEscape::kClrDtr);
    case LineEscape::kSetBreak:
    case LineEscape::kClrBreak:
      break;
  }
  return port_->Escape(escape);
}

bool DtrAfterRtsPort::SetLines(int dtr, int rts) {
  if (!port_->SetLines(dtr, rts)) return false;
  dtr_ = dtr != 0 ? 1 : 0;
  return true;
}

}  // namespace orv::link
