// A CH34x cable that fakes the break lets the controller fall back into
// reset: the command that cannot reach it says that the cable cannot reset
// the controller. Other cables that find no controller say what the link
// saw instead.
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_rig.h"
#include "cli/exit_codes.h"

namespace orv {
namespace {

using Kind = sim::SimulatedAdapter::Kind;

const std::string kNoAnswer =
    "ERROR!: no connection!\n"
    "  The adapter on COM1 answers: DSR follows DTR. But after a restart through the reset line "
    "the controller sent nothing back: its data line to the PC (CTS) stayed low through the "
    "handshake (0x00 where a controller in setup mode sends 0x4F). Is the controller connected "
    "to the adapter and powered (its battery plugged in)? Then try again.\n";
const std::string kFaked =
    "ERROR!: no connection!\n"
    "  COM1: a CH34x cable (ch341-uart) that cannot hold a break: its driver sends a NUL byte at "
    "the lowest rate instead (the kernel logs \"break control not supported\"), so it cannot reset "
    "the controller. Use another cable (FTDI, CP2102, PL2303).\n";

TEST(FakedBreak, TheCableIsNamedWhereItCannotResetTheController) {
  struct Case {
    const char* what;
    sim::SimulatedAdapter cable;
    bool controller;
    std::string err;
  };
  const Case cases[] = {
      {"faked break", {Kind::kFakeBreakCh34x, 1}, true, kFaked},
      {"a CH340 with no controller", {Kind::kUsbSerial, 1}, false, kNoAnswer},
      {"a CP2102 with no controller", {Kind::kCp2102, 1}, false, kNoAnswer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::CliRig rig(sim::DefaultControllerModel(), "COM1", "COM1", c.cable);
    if (!c.controller) rig.controller().faults().data_stuck_at = 0;
    const testing::CliResult result = rig.Run({"read"});
    EXPECT_EQ(result.exit_code, cli::kExitFailed);
    EXPECT_EQ(result.err, c.err);
  }
}

}  // namespace
}  // namespace orv
