// One open COM port on Windows, through the Win32 communications calls.
//
// Opening: read/write, no sharing, as an existing device, not overlapped.
// Every line escape (EscapeCommFunction) and every status read
// (GetCommModemStatus) is one call into the driver, because the link
// counts its bit delays in port accesses. The escape codes and the modem
// status bits of platform/serial_port.h are Win32's own.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/port_mapping_hint.h"
#include "platform/serial_devices.h"
#include "platform/serial_port.h"

namespace orv::platform {

class Win32SerialPort final : public SerialPort {
 public:
  // `device` is a COM name ("COM3") or a device path ("\\.\COM12").
  // nullptr when it cannot be opened; `*error` (if given) then says why,
  // and `*code` (if given) is the system's error code.
  static std::unique_ptr<Win32SerialPort> Open(const std::string& device,
                                               std::string* error = nullptr, DWORD* code = nullptr);
  ~Win32SerialPort() override;
  Win32SerialPort(const Win32SerialPort&) = delete;
  Win32SerialPort& operator=(const Win32SerialPort&) = delete;

  // Keeps the whole DCB as read; SetConfig changes only speed, byte size,
  // parity and stop bits in it.
  bool GetConfig(SerialConfig* config) override;
  bool SetConfig(const SerialConfig& config) override;
  // The read time-outs as given; the write time-outs stay as they were.
  bool SetReadTimeouts(const ReadTimeouts& timeouts) override;
  bool Escape(LineEscape escape) override;
  bool GetModemStatus(std::uint32_t* status) override;
  // Win32 has no call that sets both lines: RTS, then DTR, two escapes.
  bool SetLines(int dtr, int rts) override;
  std::string Driver() const override { return driver_; }
  std::uint16_t UsbVendorId() const override { return usb_vendor_id_; }
  // What Driver() and UsbVendorId() report, as the Ports class lists the
  // device (found by whoever opened it).
  void SetListing(std::string driver, std::uint16_t usb_vendor_id) {
    driver_ = std::move(driver);
    usb_vendor_id_ = usb_vendor_id;
  }

  std::string Device() const override { return path_; }
  std::string Failure() const override { return failure_; }
  // After the errors the COM port drivers give once their device was
  // removed (see IsRemovedDeviceError).
  bool Gone() const override { return gone_; }

 private:
  Win32SerialPort(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  bool BaseDcb(DCB* dcb);
  // Keeps why the call that just failed did, from GetLastError; false.
  bool Failed(const char* what);

  HANDLE handle_;
  std::string path_;
  std::string failure_;
  bool gone_ = false;
  std::string driver_;
  std::uint16_t usb_vendor_id_ = 0;
  bool have_dcb_ = false;
  DCB dcb_{};
};

// The errors a call on an open COM port gives once its device is gone: a USB
// cable unplugged (usbser, the vendors' drivers) or a port removed.
bool IsRemovedDeviceError(DWORD code);

// Why `com_name` (mapped by the user to `path`, or not) did not open with
// the system's error `code`: a missing port with how to map another
// (`hint`), one in use, else `error` as the open gave it.
std::string ExplainOpenFailure(const std::string& com_name, const std::string& path, bool mapped,
                               DWORD code, const std::string& error, const PortMappingHint& hint);

// The device path CreateFileW opens for a COM name ("COM12", "\\.\com12"):
// "\\.\COM12", which reaches every port, COM10 and above too; any other
// device path as it is.
std::string Win32DevicePath(std::string_view device);

// The COM ports of this machine by name; a mapped name opens its device
// ("COM12", "\\.\COM12"). An opened port reports the driver service and the
// USB vendor of its device as the Ports class below `roots` lists them.
class Win32SerialPorts final : public SerialPorts {
 public:
  // A port that does not open is explained, a missing one with `hint`, how
  // this program maps a COM name to another port.
  explicit Win32SerialPorts(std::map<std::string, std::string> devices = {}, SysfsRoots roots = {},
                            PortMappingHint hint = {})
      : devices_(std::move(devices)), roots_(std::move(roots)), hint_(std::move(hint)) {}
  std::unique_ptr<SerialPort> Open(std::string_view com_name) override;
  std::string OpenFailure() const override { return open_failure_; }

 private:
  std::map<std::string, std::string> devices_;
  SysfsRoots roots_;
  PortMappingHint hint_;
  std::string open_failure_;
};

}  // namespace orv::platform
