// Which COM ports FTDI's library is asked about, and for which chip: a
// port SetupAPI shows as an FTDI chip that can bit-bang (that chip), or one
// it does not know (whichever chip has the port's number); never a port it
// shows as something else, nor any with --line-backend other than auto.
#include <gtest/gtest.h>

#include "platform/ftdi_ports.h"
#include "support/canned_ports.h"

namespace orv::platform {
namespace {

class NoChips final : public FtdiChips {
 public:
  std::unique_ptr<FtdiChip> Open(const FtdiSelector&, std::string*) override { return nullptr; }
};

TEST(Win32FtdiTty, AComPortIsAskedForByItsNumberUnlessSetupApiShowsAnotherDevice) {
  struct Case {
    const char* device;
    int com_port;  // 0: not asked for
    std::uint16_t product_id = 0;
    const char* serial = "";
  };
  const Case cases[] = {
      {"COM5", 5, 0x6001, "A50285BI"},  // an FT232R, as SetupAPI shows it
      {"\\\\.\\com5", 5, 0x6001, "A50285BI"},
      {"COM12", 0},  // a CH340
      {"COM1", 0},   // the mainboard's
      {"COM3", 3},   // unknown to SetupAPI
      {"COM256", 256},
      {"COM257", 0},
      {"COM0", 0},
      {"LPT1", 0},
      {"/dev/ttyUSB0", 0},
  };
  NoChips chips;
  SysfsRoots roots;
  roots.ports_class = testing::CannedPortsClass;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const FtdiPorts mapped(chips, {}, {{"COM1", c.device}}, true, roots);
    const std::optional<FtdiSelector> chip = mapped.Find("COM1");
    EXPECT_EQ(chip ? chip->com_port : 0, c.com_port);
    if (chip) {
      EXPECT_EQ(chip->product_id, c.product_id);
      EXPECT_EQ(chip->serial, c.serial);
    }
  }
  const FtdiPorts unmapped(chips, {}, {}, true, roots);
  EXPECT_EQ(unmapped.Find("COM5")->serial, "A50285BI") << "unmapped: the port itself";
  EXPECT_FALSE(unmapped.Find("COM1"));
  EXPECT_FALSE(FtdiPorts(chips, {}, {}, false, roots).Find("COM5")) << "kept a COM port";
}

}  // namespace
}  // namespace orv::platform
