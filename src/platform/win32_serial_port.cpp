/*
 * Opens COM ports, sets them up, switches and reads their modem lines, and puts failures into
 * words. Win32SerialPorts::Open turns a name into a device through the user's map, lets
 * Win32SerialPort::Open get the handle, and then either keeps an explanation for OpenFailure or
 * adds the listed driver and vendor to the port. An open port shares one cached DCB between
 * GetConfig and SetConfig. Failed line switches and status reads go through Failed, which records
 * the reason and whether the device is gone; the configuration calls only return false.
 */
#include "platform/win32_serial_port.h"

#include <string>

#include "platform/win32_system_message.h"
#include "platform/win32_wide_text.h"

namespace orv::platform {
namespace {

// The link's escape codes and status bits are the classic ones.
static_assert(static_cast<DWORD>(LineEscape::kSetRts) == SETRTS);
// Escape casts these values straight to the Win32 codes, so a difference has to stop the build.
static_assert(static_cast<DWORD>(LineEscape::kClrRts) == CLRRTS);
static_assert(static_cast<DWORD>(LineEscape::kSetDtr) == SETDTR);
static_assert(static_cast<DWORD>(LineEscape::kClrDtr) == CLRDTR);
static_assert(static_cast<DWORD>(LineEscape::kSetBreak) == SETBREAK);
static_assert(static_cast<DWORD>(LineEscape::kClrBreak) == CLRBREAK);
// GetModemStatus hands the driver's bits on without translating them, so these have to agree too.
static_assert(kModemCts == MS_CTS_ON && kModemDsr == MS_DSR_ON);

BYTE ToWin32Parity(Parity parity) {
  switch (parity) {
    case Parity::kOdd:
      return ODDPARITY;
    case Parity::kEven:
      return EVENPARITY;
    case Parity::kNone:
      break;
  }
  return NOPARITY;
}

}  // namespace

// Meant for calls on a port that is already open. While opening, ERROR_ACCESS_DENIED is read
// differently: ExplainOpenFailure takes it as a port in use.
bool IsRemovedDeviceError(DWORD code) {
  switch (code) {
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_COMMAND:
    case ERROR_ACCESS_DENIED:
    case ERROR_GEN_FAILURE:
    case ERROR_OPERATION_ABORTED:
      return true;
    default:
      return false;
  }
}

bool Win32SerialPort::Failed(const char* what) {
  // Read before anything else, because building the text makes further system calls that may
  // overwrite the code.
  const DWORD code = ::GetLastError();
  if (IsRemovedDeviceError(code)) {
    // Stays set for the life of this object; only a newly opened port starts without it.
    gone_ = true;
    failure_ = path_ +
               " is gone: the cable was unplugged or lost its power. Plug it in again; the next "
               "command opens the port again (the system says: " +
               SystemMessage(code) + ")";
  } else {
    failure_ = path_ + ": " + what + " (the system says: " + SystemMessage(code) + ")";
  }
  return false;
}

std::string ExplainOpenFailure(const std::string& com_name, const std::string& path, bool mapped,
                               DWORD code, const std::string& error, const PortMappingHint& hint) {
  const std::string says = " (the system says: " + SystemMessage(code) + ")";
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return path + " does not exist: is the cable plugged in?" + says + " " +
             ExplainMissingDevice(path, com_name, mapped, hint,
                                  "a COM port of its own, often numbered above COM8 (the Device "
                                  "Manager shows its number)");
    // Ports are opened without sharing, so a second open is refused while another program holds
    // the port.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return path + " is in use by another program: end it or choose another port." + says;
    default:
      return error;
  }
}

std::string Win32DevicePath(std::string_view device) {
  const std::string com_name = ComNameOfDevice(device);
  return com_name.empty() ? std::string(device) : "\\\\.\\" + com_name;
}

std::unique_ptr<Win32SerialPort> Win32SerialPort::Open(const std::string& device,
                                                       std::string* error, DWORD* code) {
  const std::string path = Win32DevicePath(device);
  HANDLE handle = ::CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Saved at once, before the calls that build the message can change it.
    const DWORD failed = ::GetLastError();
    if (code != nullptr) *code = failed;
    if (error != nullptr) *error = "cannot open " + path + ": " + SystemMessage(failed);
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot reach it.
  return std::unique_ptr<Win32SerialPort>(new Win32SerialPort(handle, path));
}

// The constructor is only given a valid handle and copying is deleted, so the handle is closed
// exactly once.
Win32SerialPort::~Win32SerialPort() {
  ::CloseHandle(handle_);
}

// Reads the driver each time and refreshes the cached DCB. SerialConfig has fewer values than
// Win32: mark and space parity are reported as none, and one and a half stop bits as 1.
bool Win32SerialPort::GetConfig(SerialConfig* config) {
  DCB dcb{};
  dcb.DCBlength = sizeof(dcb);
  if (::GetCommState(handle_, &dcb) == 0) return false;
  dcb_ = dcb;
  have_dcb_ = true;
  config->baud = dcb.BaudRate;
  config->data_bits = dcb.ByteSize;
  config->parity = dcb.Parity == ODDPARITY    ? Parity::kOdd
                   : dcb.Parity == EVENPARITY ? Parity::kEven
                                              : Parity::kNone;
  config->stop_bits = dcb.StopBits == TWOSTOPBITS ? 2 : 1;
  return true;
}

// Asks the driver only while no DCB is cached. The caller gets a copy, so its changes reach the
// cache only when SetConfig stores them.
bool Win32SerialPort::BaseDcb(DCB* dcb) {
  if (!have_dcb_) {
    dcb_.DCBlength = sizeof(dcb_);
    if (::GetCommState(handle_, &dcb_) == 0) return false;
    have_dcb_ = true;
  }
  *dcb = dcb_;
  return true;
}

bool Win32SerialPort::SetConfig(const SerialConfig& config) {
  // Checked before the port is touched, so a refused value changes nothing.
  if (config.stop_bits != 1 && config.stop_bits != 2) return false;
  DCB dcb{};
  if (!BaseDcb(&dcb)) return false;
  dcb.BaudRate = config.baud;
  dcb.ByteSize = static_cast<BYTE>(config.data_bits);
  dcb.Parity = ToWin32Parity(config.parity);
  dcb.fParity = config.parity == Parity::kNone ? FALSE : TRUE;
  dcb.StopBits = config.stop_bits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  if (::SetCommState(handle_, &dcb) == 0) return false;
  // Stored only after the driver took it; after a refusal the cache still holds the last known
  // settings.
  dcb_ = dcb;
  return true;
}

bool Win32SerialPort::SetReadTimeouts(const ReadTimeouts& timeouts) {
  COMMTIMEOUTS current{};
  // SetCommTimeouts replaces the whole structure, so the current values are read first to carry
  // the write time-outs over.
  if (::GetCommTimeouts(handle_, &current) == 0) return false;
  current.ReadIntervalTimeout = timeouts.interval_ms;
  current.ReadTotalTimeoutMultiplier = timeouts.total_multiplier_ms;
  current.ReadTotalTimeoutConstant = timeouts.total_constant_ms;
  return ::SetCommTimeouts(handle_, &current) != 0;
}

// Any value but zero raises a line. If RTS cannot be switched, DTR is not tried.
bool Win32SerialPort::SetLines(int dtr, int rts) {
  return Escape(rts != 0 ? LineEscape::kSetRts : LineEscape::kClrRts) &&
         Escape(dtr != 0 ? LineEscape::kSetDtr : LineEscape::kClrDtr);
}

bool Win32SerialPort::Escape(LineEscape escape) {
  return ::EscapeCommFunction(handle_, static_cast<DWORD>(escape)) != 0 ||
         Failed("its modem lines cannot be switched");
}

// On failure `*status` is left as it was; on success it holds the CTS and DSR bits only.
bool Win32SerialPort::GetModemStatus(std::uint32_t* status) {
  DWORD lines = 0;
  if (::GetCommModemStatus(handle_, &lines) == 0) return Failed("its modem status cannot be read");
  *status = lines & (kModemCts | kModemDsr);
  return true;
}

std::unique_ptr<SerialPort> Win32SerialPorts::Open(std::string_view com_name) {
  // Keeps OpenFailure from reporting an earlier attempt after this one succeeds.
  open_failure_.clear();
  auto it = devices_.find(std::string(com_name));
  const std::string device = it != devices_.end() ? it->second : std::string(com_name);
  std::string error;
  DWORD code = ERROR_SUCCESS;
  std::unique_ptr<Win32SerialPort> port = Win32SerialPort::Open(device, &error, &code);
  if (port == nullptr) {
    open_failure_ = ExplainOpenFailure(std::string(com_name), Win32DevicePath(device),
                                       it != devices_.end(), code, error, hint_);
    return nullptr;
  }
  // Looked up only once the port is open. A port that is not listed still works, with an empty
  // driver and vendor 0.
  if (const std::optional<SerialDevice> listed = DescribeSerialDevice(device, roots_)) {
    port->SetListing(listed->driver, listed->vendor_id);
  }
  return port;
}

}  // namespace orv::platform
