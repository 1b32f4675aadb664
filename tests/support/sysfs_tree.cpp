#include "support/sysfs_tree.h"

#include <filesystem>
#include <fstream>

namespace orv::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsbHost = "/devices/pci0000:00/0000:00:14.0/usb1/";

// The driver link's target as the kernel writes it; only its last part is read.
std::string DriverTarget(const std::string& bus, const std::string& driver) {
  return "../../../../bus/" + bus + "/drivers/" + driver;
}

}  // namespace

UsbSerialSpec Ft232rCable(const std::string& tty) {
  UsbSerialSpec spec;
  spec.tty = tty;
  // The other fields keep the struct's defaults; the serial inside this name repeats the default
  // one, so change both together.
  spec.by_id = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  return spec;
}

UsbSerialSpec Ch340Cable(const std::string& tty) {
  UsbSerialSpec spec;
  spec.tty = tty;
  spec.usb_port = "1-3";
  spec.usb_driver = "ch341";
  spec.port_driver = "ch341-uart";
  spec.vid = "1a86";
  spec.pid = "7523";
  spec.bcd_device = "0264";
  // Empty here means AddUsbSerial writes no such file at all, rather than an empty one.
  spec.serial = "";
  spec.manufacturer = "";
  spec.product = "USB Serial";
  spec.by_id = "usb-1a86_USB_Serial-if00-port0";
  return spec;
}

UsbSerialSpec CdcAcmDevice(const std::string& tty) {
  UsbSerialSpec spec;
  spec.tty = tty;
  spec.usb_port = "1-4";
  spec.usb_driver = "cdc_acm";
  // Without a port driver the tty sits directly below the interface, with no usb-serial port
  // directory between.
  spec.port_driver = "";
  spec.vid = "2341";
  spec.pid = "0043";
  spec.bcd_device = "0001";
  spec.serial = "95635333";
  spec.manufacturer = "Arduino";
  spec.product = "Uno";
  spec.by_id = "usb-Arduino_Uno_95635333-if00";
  return spec;
}

std::string SysfsTree::UsbTtyDevpath(const UsbSerialSpec& spec) {
  const std::string interface =
      std::string(kUsbHost) + spec.usb_port + "/" + spec.usb_port + ":1.0";
  // Gives .../1-4:1.0/tty/ttyACM0 for a CDC-ACM device, but .../1-2:1.0/ttyUSB0/tty/ttyUSB0 for an
  // adapter, whose port has its own directory.
  if (spec.port_driver.empty()) return interface + "/tty/" + spec.tty;
  return interface + "/" + spec.tty + "/tty/" + spec.tty;
}

void SysfsTree::Attribute(const std::string& dir, const std::string& name,
                          const std::string& value) {
  // Joined as strings because `dir` starts with a slash: path's operator/ would take it as
  // absolute and drop the root.
  fs::create_directories(sys_root_ + dir);
  std::ofstream(sys_root_ + dir + "/" + name) << value << "\n";
}

void SysfsTree::Link(const std::string& dir, const std::string& name, const std::string& target) {
  const fs::path link = fs::path(sys_root_ + dir) / name;
  fs::create_directories(link.parent_path());
  std::error_code error;
  // Removes the link itself, not what it points to. create_symlink throws if the name is taken,
  // but does not mind a target that doesn't exist.
  fs::remove(link, error);  // umockdev may have made it already
  fs::create_symlink(target, link);
}

void SysfsTree::TtyLinks(const std::string& tty_devpath, const std::string& tty,
                         const std::string& device_target) {
  fs::create_directories(sys_root_ + tty_devpath);
  // Two levels up from /class/tty is the sysfs root, where the devpath starts.
  Link("/class/tty", tty, "../.." + tty_devpath);
  if (!device_target.empty()) Link(tty_devpath, "device", device_target);
}

void SysfsTree::AddUsbSerial(const UsbSerialSpec& spec) {
  const std::string device = std::string(kUsbHost) + spec.usb_port;
  const std::string interface = device + "/" + spec.usb_port + ":1.0";
  Attribute(device, "idVendor", spec.vid);
  Attribute(device, "idProduct", spec.pid);
  Attribute(device, "bcdDevice", spec.bcd_device);
  if (!spec.serial.empty()) Attribute(device, "serial", spec.serial);
  if (!spec.manufacturer.empty()) Attribute(device, "manufacturer", spec.manufacturer);
  Attribute(device, "product", spec.product);
  Link(device, "subsystem", "../../../../bus/usb");
  Link(interface, "subsystem", "../../../../../bus/usb");
  Link(interface, "driver", DriverTarget("usb", spec.usb_driver));
  const std::string tty_devpath = UsbTtyDevpath(spec);
  if (spec.port_driver.empty()) {
    // Three levels up from .../1-4/1-4:1.0/tty/ttyACM0 is the USB device 1-4, so the link leads
    // back to its interface.
    TtyLinks(tty_devpath, spec.tty, "../../../" + spec.usb_port + ":1.0");
  } else {
    const std::string port = interface + "/" + spec.tty;
    Link(port, "subsystem", "../../../../../../bus/usb-serial");
    Link(port, "driver", DriverTarget("usb-serial", spec.port_driver));
    // With the extra port level the same three steps end at the interface, and the link leads to
    // the port.
    TtyLinks(tty_devpath, spec.tty, "../../../" + spec.tty);
  }
  if (!spec.by_id.empty()) {
    const fs::path link = fs::path(dev_root_) / "serial/by-id" / spec.by_id;
    fs::create_directories(link.parent_path());
    // Relative to serial/by-id, so it points at the tty in dev_root_. Nothing removes an older
    // link first: adding the same by_id twice throws.
    fs::create_symlink("../../" + spec.tty, link);
  }
}

namespace {

// The PNP device of a real UART, or the platform device of the placeholders.
std::string UartDevice(const std::string& tty, int type) {
  return type != 0 ? "/devices/pnp0/00:0" + tty.substr(tty.size() - 1)
                   : std::string("/devices/platform/serial8250");
}

}  // namespace

// ttyS1 of type 4 gives /devices/pnp0/00:01/tty/ttyS1, and of type 0
// /devices/platform/serial8250/tty/ttyS1.
std::string SysfsTree::UartTtyDevpath(const std::string& tty, int type) {
  return UartDevice(tty, type) + "/tty/" + tty;
}

void SysfsTree::AddUart(const std::string& tty, int type, const std::string& io_port, int irq) {
  const bool real = type != 0;
  const std::string device = UartDevice(tty, type);
  Link(device, "subsystem", real ? "../../../bus/pnp" : "../../../bus/platform");
  Link(device, "driver",
       real ? DriverTarget("pnp", "serial") : DriverTarget("platform", "serial8250"));
  const std::string tty_devpath = UartTtyDevpath(tty, type);
  // The part after the last slash, such as "00:01", is the device's name beside which the three
  // steps up arrive.
  TtyLinks(tty_devpath, tty, "../../../" + device.substr(device.rfind('/') + 1));
  Attribute(tty_devpath, "type", std::to_string(type));
  Attribute(tty_devpath, "port", io_port);
  Attribute(tty_devpath, "irq", std::to_string(irq));
}

void SysfsTree::AddVirtualTty(const std::string& tty) {
  const std::string tty_devpath = "/devices/virtual/tty/" + tty;
  TtyLinks(tty_devpath, tty, "");
}

}  // namespace orv::testing
