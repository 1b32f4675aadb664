// Which COM ports FTDI's library is asked about: a COM port by its number,
// mapped or not, and nothing else; --line-backend other than auto asks
// about none.
#include <gtest/gtest.h>

#include "platform/ftdi_ports.h"

namespace orv::platform {
namespace {

class NoChips final : public FtdiChips {
 public:
  std::unique_ptr<FtdiChip> Open(const FtdiSelector&, std::string*) override { return nullptr; }
};

TEST(Win32FtdiTty, AComPortIsAskedForByItsNumber) {
  struct Case {
    const char* device;
    int com_port;  // 0: not asked for
  };
  const Case cases[] = {
      {"COM3", 3}, {"\\\\.\\COM12", 12}, {"com256", 256}, {"COM257", 0},       {"COM0", 0},
      {"COM", 0},  {"COM1x", 0},         {"LPT1", 0},     {"/dev/ttyUSB0", 0},
  };
  NoChips chips;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const FtdiPorts mapped(chips, {}, {{"COM1", c.device}});
    const std::optional<FtdiSelector> chip = mapped.Find("COM1");
    EXPECT_EQ(chip ? chip->com_port : 0, c.com_port);
    if (chip) {
      EXPECT_EQ(chip->product_id, 0) << "any FTDI product";
    }
  }
  EXPECT_EQ(FtdiPorts(chips, {}).Find("COM5")->com_port, 5) << "unmapped: the port itself";
  EXPECT_FALSE(FtdiPorts(chips, {}, {}, false).Find("COM5")) << "kept a COM port";
}

}  // namespace
}  // namespace orv::platform
