// orventa ports: the listing on a sysfs tree, with ports.conf and
// --port-device mapping COM names.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "cli/exit_codes.h"
#include "support/sysfs_tree.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

// Runs the command line inside the test process against a sysfs and dev tree built in a temporary
// folder, and compares what it prints character by character. Tests put devices, ports.conf and
// kmsg into that folder before they call Run, which points a new Environment at the same paths and
// hands back the exit code and both output streams. The files in the folder are thus the only
// input besides the arguments.
struct PortsRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

class PortsCommand : public ::testing::Test {
 protected:
  PortsCommand() : tree_(dir_.File("sys"), dir_.File("dev")) {
    std::filesystem::create_directories(dir_.File("dev"));
  }

  PortsRun Run(std::vector<std::string> args) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    cli::Environment env{in, out, err};
    // This assignment replaces the whole sysfs value, so kmsg has to be set after it or the path
    // would be lost again.
    env.sysfs = {dir_.File("sys"), dir_.File("dev")};
    env.sysfs.kmsg = dir_.File("kmsg");
    env.ports_config = dir_.File("ports.conf");
    std::vector<std::string> argv = {"orventa"};
    argv.insert(argv.end(), args.begin(), args.end());
    PortsRun run;
    run.exit_code = cli::RunCommandLine(argv, env);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  // Must stay ahead of tree_: members are built in declaration order, and tree_ is built from
  // paths that dir_ gives.
  testing::TempDir dir_;
  testing::SysfsTree tree_;
};

TEST_F(PortsCommand, ListsDevicesWithTheirComNames) {
  tree_.AddUart("ttyS0", 4, "0x3F8", 4);
  tree_.AddUart("ttyS1", 0, "0x2F8", 3);
  tree_.AddUsbSerial(testing::Ft232rCable("ttyUSB0"));
  tree_.AddUsbSerial(testing::Ch340Cable("ttyUSB1"));
  // COM4 is mapped twice: --port-device below beats this file, so COM4 joins COM3 on ttyUSB0 and
  // ttyUSB1 is left with "-". COM6 and COM7 match no listed device name and get lines of their own
  // at the end.
  testing::WriteBytes(dir_.File("ports.conf"),
                      "COM3=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
                      "COM4=/dev/ttyUSB1\nCOM6=/dev/ttyUSB5\nCOM7=ftdi:A50285BI\n");
  testing::WriteBytes(dir_.File("kmsg"),
                      "6,1,1,-;ch341-uart ttyUSB1: break control not supported, using simulated "
                      "break\n6,2,2,-;usb 1-3: ch341-uart converter now attached to ttyUSB1\n");
  const PortsRun run = Run({"--port-device", "COM4=/dev/ttyUSB0", "ports"});
  EXPECT_EQ(run.exit_code, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out,
            "/dev/ttyS0    COM1       native UART, I/O 0x3F8, IRQ 4, driver serial\n"
            "/dev/ttyUSB0  COM3 COM4  USB 0403:6001 FTDI FT232R USB UART, serial A50285BI, "
            "driver ftdi_sio, can bit-bang\n"
            "                         "
            "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
            "/dev/ttyUSB1  -          USB 1a86:7523 USB Serial, driver ch341-uart, cannot hold a "
            "break (the kernel says so): it cannot reset the controller\n"
            "                         /dev/serial/by-id/usb-1a86_USB_Serial-if00-port0\n"
            "COM6 is mapped to /dev/ttyUSB5: no such serial device\n"
            "COM7 is mapped to the FTDI chip 0403:6001, 0403:6015 or 0403:6014 with serial "
            "\"A50285BI\", in bit-bang mode\n");
}

TEST_F(PortsCommand, NoDevicesAndABrokenPortsConf) {
  const PortsRun empty = Run({"ports"});
  EXPECT_EQ(empty.exit_code, cli::kExitOk);
  EXPECT_EQ(empty.out, "No serial devices found.\n");

  testing::WriteBytes(dir_.File("ports.conf"), "COM1=/dev/ttyUSB0\nCOM12=/dev/ttyUSB1\n");
  for (const char* command : {"ports", "read"}) {  // every command refuses it
    const PortsRun broken = Run({command});
    EXPECT_EQ(broken.exit_code, cli::kExitUsage) << command;
    EXPECT_EQ(broken.err, "orventa: " + dir_.File("ports.conf") +
                              ", line 2: \"COM12\" is not a port from COM1 to COM8\n")
        << command;
    EXPECT_EQ(broken.out, "") << command;
  }
}

}  // namespace
}  // namespace orv
