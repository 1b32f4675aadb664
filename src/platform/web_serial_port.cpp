/*
 * Opens browser serial ports by COM name and works their control lines through the C functions of
 * web_serial_library.js. WebSerialPorts::Open turns a COM name into a library handle and gives it
 * to a WebSerialPort, which closes it when destroyed. Escape and SetLines both go through Signals.
 * Signals and GetModemStatus share one failure path, Failed, and once that has recorded a lost
 * device both return false without calling the library.
 */
#include "platform/web_serial_port.h"

#include <array>

#include "platform/port_config.h"
#include "platform/usb_serial_driver.h"

// web_serial_library.js.
extern "C" {
// Gives a handle above 0, or 0 or less with the reason in `why`.
int orv_web_serial_open(const char* com_name, const char* device, char* why, int why_size);
void orv_web_serial_close(int handle);
// 1 done, -1 failed, -2 the device is lost.
int orv_web_serial_set_signals(int handle, int dtr, int rts, int brk);
// The signals (>= 0), -1 failed, -2 the device is lost.
int orv_web_serial_get_signals(int handle);
int orv_web_serial_vendor_id(int handle);
void orv_web_serial_label(int handle, char* label, int label_size);
void orv_web_serial_failure(int handle, char* why, int why_size);
int orv_web_on_windows();
}

namespace orv::platform {
namespace {

constexpr int kTextSize = 512;
// getSignals() as the library packs it; the calls' results.
constexpr int kSignalCts = 1;
constexpr int kSignalDsr = 2;
constexpr int kDeviceLost = -2;

}  // namespace

// A port without a label goes by its COM name instead. A vendor below 0 leaves vendor_id_ at 0,
// and the driver is then looked up without a vendor.
WebSerialPort::WebSerialPort(int handle, std::string name) : handle_(handle) {
  std::array<char, kTextSize> label{};
  orv_web_serial_label(handle_, label.data(), kTextSize);
  device_ = label.data();
  if (device_.empty()) device_ = std::move(name);
  const int vendor = orv_web_serial_vendor_id(handle_);
  if (vendor >= 0) vendor_id_ = static_cast<std::uint16_t>(vendor);
  // Must be set before driver_, whose set of names it chooses.
  lines_one_by_one_ = orv_web_on_windows() != 0;
  driver_ = DriverOfUsbVendor(vendor < 0 ? std::nullopt : std::optional<std::uint16_t>(vendor),
                              lines_one_by_one_ ? DriverNames::kWindows : DriverNames::kLinux);
}

WebSerialPort::~WebSerialPort() {
  orv_web_serial_close(handle_);
}

bool WebSerialPort::GetConfig(SerialConfig* config) {
  *config = config_;
  return true;
}

bool WebSerialPort::SetConfig(const SerialConfig& config) {
  config_ = config;
  return true;
}

// Runs only while gone_ is still false, as both callers return early otherwise, so a recorded loss
// is not cleared again.
void WebSerialPort::Failed(bool gone) {
  std::array<char, kTextSize> why{};
  orv_web_serial_failure(handle_, why.data(), kTextSize);
  failure_ = why.data();
  gone_ = gone;
}

bool WebSerialPort::Signals(int dtr, int rts, int brk) {
  if (gone_) return false;
  const int result = orv_web_serial_set_signals(handle_, dtr, rts, brk);
  if (result < 0) {
    Failed(result == kDeviceLost);
    return false;
  }
  return true;
}

bool WebSerialPort::Escape(LineEscape escape) {
  switch (escape) {
    case LineEscape::kSetRts:
      return Signals(kKeep, 1, kKeep);
    case LineEscape::kClrRts:
      return Signals(kKeep, 0, kKeep);
    case LineEscape::kSetDtr:
      return Signals(1, kKeep, kKeep);
    case LineEscape::kClrDtr:
      return Signals(0, kKeep, kKeep);
    case LineEscape::kSetBreak:
      return Signals(kKeep, kKeep, 1);
    case LineEscape::kClrBreak:
      return Signals(kKeep, kKeep, 0);
  }
  return false;
}

bool WebSerialPort::SetLines(int dtr, int rts) {
  // SetLines(1, 0) becomes Signals(-1, 0, -1) and then Signals(1, -1, -1) here, and a single
  // Signals(1, 0, -1) elsewhere. If the RTS call fails, DTR is left alone.
  if (lines_one_by_one_)
    return Signals(kKeep, rts != 0 ? 1 : 0, kKeep) && Signals(dtr != 0 ? 1 : 0, kKeep, kKeep);
  return Signals(dtr != 0 ? 1 : 0, rts != 0 ? 1 : 0, kKeep);
}

bool WebSerialPort::GetModemStatus(std::uint32_t* status) {
  if (gone_) return false;
  const int signals = orv_web_serial_get_signals(handle_);
  // `*status` is written only on success. Signals of 2 give kModemDsr alone, 3 gives both flags.
  if (signals < 0) {
    Failed(signals == kDeviceLost);
    return false;
  }
  *status = ((signals & kSignalCts) != 0 ? kModemCts : 0u) |
            ((signals & kSignalDsr) != 0 ? kModemDsr : 0u);
  return true;
}

std::unique_ptr<SerialPort> WebSerialPorts::Open(std::string_view com_name) {
  open_failure_.clear();
  const std::string name(com_name);
  // Works on a copy, so devices_ stays the mapping given at start and an entry later removed from
  // the file does not linger.
  std::map<std::string, std::string> mapping = devices_;
  std::string error;
  if (!config_path_.empty() && !ReadPortConfig(config_path_, &mapping, &error)) {
    open_failure_ = error;
    return nullptr;
  }
  auto device = mapping.find(name);
  std::array<char, kTextSize> why{};
  const int handle = orv_web_serial_open(
      name.c_str(), device == mapping.end() ? "" : device->second.c_str(), why.data(), kTextSize);
  if (handle <= 0) {
    open_failure_ = why.data();
    return nullptr;
  }
  return std::make_unique<WebSerialPort>(handle, name);
}

}  // namespace orv::platform
