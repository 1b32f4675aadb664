// A serial port whose driver sends an RTS change to the device only with
// the next DTR change (Windows' CDC-ACM driver, usbser.sys, sends the
// control-line state when DTR is set, RTS in it). RTS is the adapter's
// clock, so here every RTS change is followed at once by DTR set to the
// level it has. SetLines sets RTS and then DTR, which carries it.
#pragma once

#include <memory>

#include "platform/serial_port.h"

namespace orv::link {

class DtrAfterRtsPort final : public platform::SerialPort {
 public:
  explicit DtrAfterRtsPort(std::unique_ptr<platform::SerialPort> port) : port_(std::move(port)) {}

  // An RTS change before any DTR change is refused (false, with the reason
  // in Failure()): DTR's level, which must follow it, is not known yet.
  bool Escape(platform::LineEscape escape) override;
  bool SetLines(int dtr, int rts) override;

  bool GetConfig(platform::SerialConfig* config) override { return port_->GetConfig(config); }
  bool SetConfig(const platform::SerialConfig& config) override { return port_->SetConfig(config); }
  bool SetReadTimeouts(const platform::ReadTimeouts& timeouts) override {
    return port_->SetReadTimeouts(timeouts);
  }
  bool GetModemStatus(std::uint32_t* status) override { return port_->GetModemStatus(status); }
  std::string Driver() const override { return port_->Driver(); }
  std::uint16_t UsbVendorId() const override { return port_->UsbVendorId(); }
  std::string Device() const override { return port_->Device(); }
  std::string Failure() const override { return failure_.empty() ? port_->Failure() : failure_; }
  bool Gone() const override { return port_->Gone(); }

 private:
  static constexpr int kUnknown = -1;
  std::unique_ptr<platform::SerialPort> port_;
  int dtr_ = kUnknown;
  std::string failure_;
};

}  // namespace orv::link
