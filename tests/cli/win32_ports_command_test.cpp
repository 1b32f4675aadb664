// orventa ports on Windows: the Ports class as SetupAPI lists it (canned
// here), with the COM names ports.conf maps to each.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "cli/exit_codes.h"
#include "support/canned_ports.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

TEST(Win32PortsCommand, ListsThePortsClassWithTheMappedComNames) {
  testing::TempDir dir;
  // COM1 leads to COM12, so the expected text gives the native COM1 row a "-" and puts COM1 on the
  // COM12 row. COM30 is not among the devices, and COM4 names an FTDI chip by its serial number
  // instead of a port.
  testing::WriteBytes(dir.File("ports.conf"), "COM1=COM12\nCOM3=COM30\nCOM4=ftdi:A50285BI\n");
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  cli::Environment env{in, out, err};
  env.sysfs.ports_class = testing::CannedPortsClass;
  env.ports_config = dir.File("ports.conf");
  // The option adds a mapping to those of the file: COM7 then answers to COM2 as well as to its
  // own name.
  EXPECT_EQ(cli::RunCommandLine({"orventa", "--port-device", "COM2=COM7", "ports"}, env),
            cli::kExitOk)
      << err.str();
  // Compared as one string, so column padding and order count too: devices first, then the
  // mappings that lead to no listed port.
  EXPECT_EQ(out.str(),
            "COM1   -          native UART, Communications Port (COM1), driver Serial\n"
            "COM5   COM5       USB 0403:6001 USB Serial Port (COM5), serial A50285BI, driver "
            "FTSER2K, can bit-bang\n"
            "COM7   COM2 COM7  USB 2341:0043 USB Serial Device (COM7), serial "
            "75833353035351E0E1A1, driver usbser\n"
            "COM12  COM1       USB 1a86:7523 USB-SERIAL CH340 (COM12), driver CH341SER_A64\n"
            "COM3 is mapped to COM30: no such serial device\n"
            "COM4 is mapped to the FTDI chip 0403:6001, 0403:6015 or 0403:6014 with serial "
            "\"A50285BI\", in bit-bang mode\n");
}

}  // namespace
}  // namespace orv
