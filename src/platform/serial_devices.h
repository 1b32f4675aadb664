// The serial devices of a Linux machine as sysfs describes them, found without
// opening any of them (an open can reset a board or hang on a modem port).
//
// Everything is read below two roots, normally "/sys" and "/dev"; tests and
// tools give directories of their own. Native UARTs are the serial_core
// ports whose `type` is not 0: the kernel makes placeholder ttyS ports for
// the legacy addresses whether or not a UART answers there, and reports
// those as type 0 (unknown). USB devices are ttys whose device is a
// usb-serial port (ttyUSBn) or a USB interface (ttyACMn). On Windows the
// devices are the Ports class as SetupAPI lists it (platform/ports_class.h),
// each named and opened by its COM name ("COM12"). The build picks the
// system's file (linux_serial_devices.cpp, win32_serial_devices.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports_class.h"

namespace orv::platform {

// Where the system's devices are read: sysfs and /dev below these roots on
// Linux; on Windows the Ports class from `ports_class` (tests give canned
// entries), SetupAPI itself when it is unset.
struct SysfsRoots {
  std::string sys = "/sys";
  std::string dev = "/dev";
  PortsClassSource ports_class = nullptr;
  // The kernel's log (Linux), read where the user may: whether a CH34x
  // cable fakes its break shows only there.
  std::string kmsg = "/dev/kmsg";
};

enum class SerialDeviceKind { kNativeUart, kUsbSerial };

struct SerialDevice {
  std::string name;  // "ttyS0", "ttyUSB0", "ttyACM0"; on Windows "COM12"
  std::string path;  // "/dev/ttyUSB0", below the dev root; on Windows "COM12"
  SerialDeviceKind kind = SerialDeviceKind::kNativeUart;
  // The kernel driver of the tty's device (/sys/class/tty/NAME/device/driver):
  // "serial" for a 16550 on the PNP bus, "ftdi_sio", "ch341-uart", "pl2303",
  // "cp210x", "cdc_acm"; "" when none is bound. On Windows the driver
  // service: "CH341SER_A64", "Ser2pl64", "silabser", "FTSER2K", "usbser",
  // "Serial".
  std::string driver;
  // What the system calls the device (Windows: "USB-SERIAL CH340 (COM12)").
  std::string friendly_name;
  // Native UARTs: the I/O address and interrupt as sysfs shows them.
  std::string io_port;  // "0x3F8"
  int irq = -1;
  // USB devices.
  std::string by_id;  // "/dev/serial/by-id/usb-FTDI_...", "" when udev made none
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::string serial_number;
  std::string manufacturer;
  std::string product;
  // An FTDI chip with a synchronous bit-bang mode (FT232R, FT-X, FT232H).
  bool can_bit_bang = false;
  // The kernel logged that the chip cannot hold a break ("break control not
  // supported", a CH34x since it was plugged in): it cannot reset the
  // controller. Known only where the user may read the kernel's log.
  bool fakes_break = false;
  bool operator==(const SerialDevice&) const = default;
};

// Whether an FTDI USB device can bit-bang synchronously: 0403:6014
// (FT232H), 0403:6015 (FT-X), and 0403:6001 unless its bcdDevice names a
// chip older than the FT232R (0x0600), which shares that product id.
bool CanBitBang(std::uint16_t vendor_id, std::uint16_t product_id,
                std::optional<std::uint16_t> bcd_device);

// The native UARTs that exist and every USB serial device, by name.
std::vector<SerialDevice> ListSerialDevices(const SysfsRoots& roots = {});

// The serial device a path names: "/dev/ttyUSB0" or a link to it (a
// /dev/serial/by-id name); nullopt when sysfs knows no such serial device
// (a placeholder ttyS port is none).
// A path outside /dev is looked up by its file name only when it is a link
// into /dev.
std::optional<SerialDevice> DescribeSerialDevice(const std::string& path,
                                                 const SysfsRoots& roots = {});

// The name ("ttyUSB0") of the device a path below /dev leads to, following
// links; "" when it leads nowhere under /dev.
std::string DeviceNameOf(const std::string& path, const SysfsRoots& roots = {});

// The COM names, in order, that open `device`: those `devices` maps to it
// (by any path that leads to it) and the default ones (COMn opens ttyS(n-1))
// that no mapping overrides.
std::vector<std::string> ComNamesOf(const SerialDevice& device,
                                    const std::map<std::string, std::string>& devices,
                                    const SysfsRoots& roots = {});

}  // namespace orv::platform
