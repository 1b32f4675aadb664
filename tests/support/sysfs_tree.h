// Serial devices as the kernel lays them out in sysfs, written under a
// directory that stands in for /sys (and, for /dev/serial/by-id links, one
// that stands in for /dev): USB-serial adapters, CDC-ACM devices, real
// 16550 UARTs and the placeholder ttyS ports the kernel always makes.
#pragma once

#include <string>

namespace orv::testing {

struct UsbSerialSpec {
  std::string tty = "ttyUSB0";
  std::string usb_port = "1-2";          // the USB device's name, "1-2"
  std::string usb_driver = "ftdi_sio";   // the interface's driver
  std::string port_driver = "ftdi_sio";  // the usb-serial port's; "" for ttyACM
  std::string vid = "0403";
  std::string pid = "6001";
  std::string bcd_device = "0600";
  std::string serial = "A50285BI";
  std::string manufacturer = "FTDI";
  std::string product = "FT232R USB UART";
  std::string by_id;  // name under /dev/serial/by-id, "" none
};

// The common cables, as their drivers name themselves.
UsbSerialSpec Ft232rCable(const std::string& tty = "ttyUSB0");
UsbSerialSpec Ch340Cable(const std::string& tty = "ttyUSB0");
UsbSerialSpec CdcAcmDevice(const std::string& tty = "ttyACM0");

class SysfsTree {
 public:
  SysfsTree(std::string sys_root, std::string dev_root)
      : sys_root_(std::move(sys_root)), dev_root_(std::move(dev_root)) {}

  // The tty's own directory below the sysfs root, "/devices/.../tty/ttyUSB0".
  static std::string UsbTtyDevpath(const UsbSerialSpec& spec);

  // The same for a UART that AddUart lays out.
  static std::string UartTtyDevpath(const std::string& tty, int type);

  void AddUsbSerial(const UsbSerialSpec& spec);
  // A 16550-family UART on the PNP bus (`type` 4 is a 16550A), or with
  // `type` 0 one of the placeholders below the serial8250 platform device.
  void AddUart(const std::string& tty, int type, const std::string& io_port, int irq);
  // A tty with no device behind it (tty0, console).
  void AddVirtualTty(const std::string& tty);

 private:
  void Attribute(const std::string& dir, const std::string& name, const std::string& value);
  void Link(const std::string& dir, const std::string& name, const std::string& target);
  // The class/tty link and the device link of a tty directory.
  void TtyLinks(const std::string& tty_devpath, const std::string& tty,
                const std::string& device_target);

  std::string sys_root_;
  std::string dev_root_;
};

}  // namespace orv::testing
