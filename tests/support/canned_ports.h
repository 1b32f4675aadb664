// Windows' Ports class as SetupAPI lists it on a bench PC, for the tests of
// the listing, the line backend it chooses and the Devices dialog: a CH340
// cable on COM12, an FTDI FT232R cable with its serial number on COM5, a
// CDC-ACM device on COM7, the mainboard's COM1 and a printer port.
#pragma once

#include <vector>

#include "platform/ports_class.h"

namespace orv::testing {

inline platform::PortsClassEntry CannedCh340() {
  return {"COM12",
          "USB-SERIAL CH340 (COM12)",
          {"USB\\VID_1A86&PID_7523&REV_0264", "USB\\VID_1A86&PID_7523"},
          "CH341SER_A64",
          "USB\\VID_1A86&PID_7523\\5&2A3B4C5D&0&2"};
}

inline platform::PortsClassEntry CannedFt232r() {
  return {"COM5",
          "USB Serial Port (COM5)",
          {"FTDIBUS\\COMPORT&VID_0403&PID_6001"},
          "FTSER2K",
          "FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000"};
}

inline platform::PortsClassEntry CannedCdcAcm() {
  return {"COM7",
          "USB Serial Device (COM7)",
          {"USB\\VID_2341&PID_0043&REV_0001", "USB\\VID_2341&PID_0043"},
          "usbser",
          "USB\\VID_2341&PID_0043\\75833353035351E0E1A1"};
}

inline platform::PortsClassEntry CannedMainboardCom1() {
  return {"COM1",
          "Communications Port (COM1)",
          {"ACPI\\PNP0501", "*PNP0501"},
          "Serial",
          "ACPI\\PNP0501\\0"};
}

inline platform::PortsClassEntry CannedPrinterPort() {
  return {
      "LPT1", "Printer Port (LPT1)", {"ACPI\\PNP0400", "*PNP0400"}, "Parport", "ACPI\\PNP0400\\0"};
}

// All of them, in SetupAPI's order (not the COM numbers').
inline std::vector<platform::PortsClassEntry> CannedPortsClass() {
  return {CannedCh340(), CannedPrinterPort(), CannedFt232r(), CannedMainboardCom1(),
          CannedCdcAcm()};
}

}  // namespace orv::testing
