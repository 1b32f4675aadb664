// Windows' serial ports as SetupAPI lists them: the present devices of the
// Ports class, each with the properties this program reads, and what they
// tell of the device. The reading of the properties is plain text work and
// builds everywhere (so it is tested on every system); the SetupAPI calls
// are in platform/win32_serial_devices.cpp.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::platform {

struct SerialDevice;

// One present device of the Ports class.
struct PortsClassEntry {
  std::string port_name;      // "COM12", the PortName of the device's key
  std::string friendly_name;  // SPDRP_FRIENDLYNAME: "USB-SERIAL CH340 (COM12)"
  // SPDRP_HARDWAREID, most specific first: "USB\VID_1A86&PID_7523&REV_0264",
  // "FTDIBUS\COMPORT&VID_0403&PID_6001", "ACPI\PNP0501".
  std::vector<std::string> hardware_ids;
  std::string service;      // SPDRP_SERVICE: "CH341SER_A64", "FTSER2K", "usbser", "Serial"
  std::string instance_id;  // "FTDIBUS\VID_0403+PID_6001+A50285BIA\0000"
};

// Where a listing comes from: SetupAPI itself when unset, canned entries in
// tests.
using PortsClassSource = std::function<std::vector<PortsClassEntry>()>;

// The serial device an entry describes: named and opened by its COM name;
// a USB device (VID:PID from the first hardware id that carries them) or a
// native UART; the service as its driver; the friendly name; the FTDI chip's
// serial number where the instance id carries one (FTDI's bus driver adds
// the port's letter to it, which is dropped), or a USB device's own serial
// number where its instance id is one rather than a generated id.
SerialDevice DescribePortsClassEntry(const PortsClassEntry& entry);

// The COM name a device text names on Windows: "COM12" for "COM12",
// "com12" or "\\.\COM12"; "" for any other text.
std::string ComNameOfDevice(std::string_view device);

}  // namespace orv::platform
