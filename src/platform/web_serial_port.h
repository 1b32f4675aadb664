// The ports a browser offers through Web Serial, by COM name.
//
// The ports the user granted the page are named like device paths,
// "/web-serial/1a86:7523" (USB vendor and product id; "/2" after it for a
// second such port, "/web-serial/port" for one that is no USB device), and
// listed by ListSerialDevices. A COM name opens the port that the user's
// mapping (ports.conf, read again at each open) names for it; a COM name
// without one fails to open with a reason that says how to connect it.
// Every call on an open port is one awaited Web Serial call: Escape and
// SetLines one setSignals(), GetModemStatus one getSignals(). A call that
// fails returns false; once the browser says the device is lost (the cable
// was pulled) the port is Gone and every later call fails too.
//
// Driver() names the driver the chip has on the system the browser runs on,
// from getInfo()'s USB vendor id (platform/usb_serial_driver.h), so the
// link drives every such port lean, and on Windows a class-driver cable
// ("usbser", whose RTS change goes out only with the next DTR change) gets
// each clock change followed by a DTR call (link/dtr_after_rts_port.h).
// There SetLines is two calls, RTS then DTR, as Windows' own port is: the
// browser sets each line with a call of the system's, in an order of its
// own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/serial_port.h"

namespace orv::platform {

class WebSerialPort final : public SerialPort {
 public:
  // `handle` is the library's open port; `name` the COM name it serves.
  WebSerialPort(int handle, std::string name);
  ~WebSerialPort() override;
  WebSerialPort(const WebSerialPort&) = delete;
  WebSerialPort& operator=(const WebSerialPort&) = delete;

  // The line settings are kept as given: the lines do not depend on them.
  bool GetConfig(SerialConfig* config) override;
  bool SetConfig(const SerialConfig& config) override;
  bool SetReadTimeouts(const ReadTimeouts&) override { return true; }
  bool Escape(LineEscape escape) override;
  bool GetModemStatus(std::uint32_t* status) override;
  bool SetLines(int dtr, int rts) override;
  std::string Driver() const override { return driver_; }
  std::uint16_t UsbVendorId() const override { return vendor_id_; }
  std::string Device() const override { return device_; }
  std::string Failure() const override { return failure_; }
  bool Gone() const override { return gone_; }

 private:
  static constexpr int kKeep = -1;
  // One setSignals(); kKeep leaves a line as it is.
  bool Signals(int dtr, int rts, int brk);
  // Takes the library's reason for the call that failed.
  void Failed(bool gone);

  int handle_;
  std::string device_;
  std::string driver_;
  std::uint16_t vendor_id_ = 0;
  bool lines_one_by_one_ = false;
  SerialConfig config_;
  std::string failure_;
  bool gone_ = false;
};

class WebSerialPorts final : public SerialPorts {
 public:
  // `devices`: the mapping at start, under what `config_path` maps.
  WebSerialPorts(std::string config_path, std::map<std::string, std::string> devices)
      : config_path_(std::move(config_path)), devices_(std::move(devices)) {}

  std::unique_ptr<SerialPort> Open(std::string_view com_name) override;
  std::string OpenFailure() const override { return open_failure_; }

 private:
  std::string config_path_;
  std::map<std::string, std::string> devices_;
  std::string open_failure_;
};

}  // namespace orv::platform
