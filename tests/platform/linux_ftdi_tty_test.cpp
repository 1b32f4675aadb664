// A COM name mapped to a tty that sysfs shows to be an FTDI chip able to
// bit-bang stands for that chip, and falls back to the tty when the chip
// does not open.
#include <gtest/gtest.h>

#include <filesystem>

#include "link/link.h"
#include "platform/ftdi_ports.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"
#include "support/sysfs_tree.h"
#include "support/temp_dir.h"

namespace orv::platform {
namespace {

// Checks when a COM name mapped to a tty path is treated as an FTDI chip, using a made-up sysfs
// tree in a temporary folder. The fixture plugs three USB cables into that tree and builds
// FtdiPorts over it, and the first test asks Find and MappedToChip about each name. The second
// test opens a link on a simulated machine whose chip refuses to open, and expects the tty to be
// used instead. This host ignores what the link reports, since the test reads the link state
// directly.
class NoHost final : public link::LinkHost {
 public:
  void DriverAccessFailed() override {}
  void WhileWaiting() override {}
};

class FtdiPortsOnSysfs : public ::testing::Test {
 protected:
  // dir_, roots_ and tree_ are built from one another, so their declaration order below must stay
  // as it is.
  FtdiPortsOnSysfs() : roots_{dir_.File("sys"), dir_.File("dev")}, tree_(roots_.sys, roots_.dev) {
    std::filesystem::create_directories(roots_.dev);
    tree_.AddUsbSerial(testing::Ft232rCable("ttyUSB0"));
    tree_.AddUsbSerial(testing::Ch340Cable("ttyUSB1"));
    // Same cable type without a serial number. It gets a USB port of its own and no by-id name, so
    // that it does not share those of ttyUSB0.
    testing::UsbSerialSpec no_serial = testing::Ft232rCable("ttyUSB2");
    no_serial.serial = "";
    no_serial.usb_port = "1-3";
    no_serial.by_id = "";
    tree_.AddUsbSerial(no_serial);
  }

  // COM4 is mapped straight to a chip with a default selector; the other three names go to tty
  // paths, and ttys_bit_bang decides only about those.
  FtdiPorts Ports(bool ttys_bit_bang) {
    return FtdiPorts(chips_, {{"COM4", {}}},
                     {{"COM1", "/dev/ttyUSB0"}, {"COM2", "/dev/ttyUSB1"}, {"COM3", "/dev/ttyUSB2"}},
                     ttys_bit_bang, roots_);
  }

  testing::TempDir dir_;
  SysfsRoots roots_;
  testing::SysfsTree tree_;
  // No chip ever opens here, so whatever Find returns comes from the mappings and sysfs alone.
  class NoChips final : public FtdiChips {
    std::unique_ptr<FtdiChip> Open(const FtdiSelector&, std::string*) override { return nullptr; }
  } chips_;
};

TEST_F(FtdiPortsOnSysfs, AnFtdiTtyWithASerialNumberStandsForItsChipUnlessSwitchedOff) {
  const FtdiPorts ports = Ports(true);
  const std::optional<FtdiSelector> ftdi_tty = ports.Find("COM1");
  ASSERT_TRUE(ftdi_tty);
  EXPECT_EQ(ftdi_tty->vendor_id, 0x0403);
  EXPECT_EQ(ftdi_tty->product_id, 0x6001);
  EXPECT_EQ(ftdi_tty->serial, "A50285BI");
  EXPECT_FALSE(ports.Find("COM2")) << "a CH340 has no bit-bang mode";
  EXPECT_FALSE(ports.Find("COM3")) << "without a serial number the chip is not told apart";
  EXPECT_TRUE(ports.Find("COM4"));
  // Find answers for COM1 and COM4 alike, but MappedToChip is true only where the user named the
  // chip.
  EXPECT_FALSE(ports.MappedToChip("COM1"));
  EXPECT_TRUE(ports.MappedToChip("COM4"));

  const FtdiPorts switched_off = Ports(false);
  EXPECT_FALSE(switched_off.Find("COM1"));
  EXPECT_TRUE(switched_off.Find("COM4")) << "an explicit mapping holds";
}

TEST_F(FtdiPortsOnSysfs, AnFtdiTtyWhoseChipDoesNotOpenIsUsedAsATty) {
  sim::SimulatedMachine machine(sim::DefaultControllerModel(), sim::TimeBase::kVirtual);
  machine.AttachFt232r();
  machine.ft232r()->unplugged() = true;  // as when the USB device may not be opened
  const FtdiPorts ports(*machine.ft232r(), {}, {{"COM1", "/dev/ttyUSB0"}}, true, roots_);
  // The platform keeps only a pointer, so ports must live as long as the link uses it.
  machine.platform().ftdi_ports = &ports;
  link::LinkState state;
  state.port_kind = link::PortKind::kSerial;
  state.port_name = "COM1";
  std::string error;
  NoHost host;
  link::Link link(state, machine.platform(), error, host);
  ASSERT_EQ(link.OpenPort(), 0) << error;
  EXPECT_TRUE(machine.serial_adapter().is_open());
  // The open succeeded through the tty, yet the reason the chip failed stays in the state, with
  // its ids and serial.
  EXPECT_NE(state.port_failure.find("0403:6001 with serial \"A50285BI\""), std::string::npos)
      << state.port_failure;
}

}  // namespace
}  // namespace orv::platform
