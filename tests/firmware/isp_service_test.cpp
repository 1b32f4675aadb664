// The oscillator calibration and the controller information, run from the
// main window's menu against the emulated controller and its chip.
#include <gtest/gtest.h>

#include <sstream>

#include "firmware/isp_fixture.h"

namespace orv {
namespace {

using sim::DecodedCommand;
using testing::Adapter;
using testing::Frame;
using testing::IspRig;
using testing::Start;

// Expected owner of the message box shown when the firmware stays silent during calibration; the
// other boxes in these tests have owner 0.
constexpr int kMainWindow = 1134;
// What the status field still holds when a command ends without replacing the text ConnectIsp put
// there.
const std::string kConnecting = "connecting...." + std::string(80, ' ');

// Cell 15 is the one the calibration command reads and rewrites, so presetting it fixes the "old"
// value in the report. The value is narrowed to a byte.
sim::ControllerModel WithCell15(int value) {
  sim::ControllerModel model = sim::DefaultControllerModel();
  model.cells[15] = static_cast<std::uint8_t>(value);
  return model;
}

// A firmware that is still booting when the PC asks: no answer at all.
sim::ControllerModel SilentFirmware() {
  sim::ControllerModel model = sim::DefaultControllerModel();
  // Ten seconds of the rig's virtual time, longer than the commands wait for an answer.
  model.boot_time_ns = 10'000'000'000;
  return model;
}

// A blank line in the middle is kept as an empty string, but a final newline adds no extra entry:
// "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Box {
  std::string text;
  std::string caption;
  int owner = 0;
  bool operator==(const Box&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Box.
void PrintTo(const Box& box, std::ostream* out) {
  *out << "{\"" << box.text << "\", \"" << box.caption << "\", " << box.owner << "}";
}

// Keeps the order in which the boxes appeared, which the tests with several boxes rely on.
std::vector<Box> Boxes(IspRig& rig) {
  std::vector<Box> boxes;
  for (const ui::DesktopEvent& event : rig.rig().desktop().MessageBoxes()) {
    boxes.push_back({event.text, event.caption, event.owner});
  }
  return boxes;
}

DecodedCommand Handshake() {
  return {DecodedCommand::Kind::kHandshake, 0, 0};
}
// For a read, the value is what the controller answered, so an expected log also pins down the
// cell's content at that moment.
DecodedCommand Read(int cell, int value) {
  return {DecodedCommand::Kind::kRead, cell, value};
}
DecodedCommand Write(int cell, int value) {
  return {DecodedCommand::Kind::kWrite, cell, value};
}

TEST(IspCalibration, WritesTheCalibrationByteAndReportsOldAndNew) {
  struct Case {
    int calibration;
    int old_value;
    std::string report;
  };
  const Case cases[] = {
      {0xA5, 0x9C, "correct: A5\n\nold: 9C\nnew: A5"},
      // Already calibrated: the cell is written anyway.
      {0x7E, 0x7E, "correct: 7E\n\nold: 7E\nnew: 7E"},
  };
  // Each case gets its own rig, so the logs and boxes compared below hold one calibration only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    sim::AvrModel avr;
    avr.calibration = static_cast<std::uint8_t>(c.calibration);
    IspRig rig(avr, Adapter::kSerial, WithCell15(c.old_value));
    ASSERT_TRUE(rig.main().ChooseMenu(res::kCalibrateItem));

    EXPECT_EQ(Boxes(rig), (std::vector<Box>{{c.report, "calibration successful!", 0}}));
    // The old value is read before the write, since it would be lost afterwards, and the cell is
    // read again to confirm the result. In the first case that gives Read 9C, Write A5, Read A5.
    EXPECT_EQ(rig.rig().controller().log(),
              (std::vector<DecodedCommand>{Handshake(), Handshake(), Handshake(), Handshake(),
                                           Read(15, c.old_value), Write(15, c.calibration),
                                           Read(15, c.calibration)}));
    EXPECT_EQ(rig.rig().controller().Cell(15, rig.rig().clock().NowNs()), c.calibration);
    // Read while the chip was in programming mode; the firmware runs now.
    EXPECT_EQ(testing::CountFrames(rig.chip().log(), 0x38000300), 1);
    // Running firmware means the chip was let out of reset after its calibration byte was read;
    // cell access goes through the firmware and could not work while the chip is held.
    EXPECT_TRUE(rig.rig().controller().in_setup_mode());
  }
}

TEST(IspCalibration, CellThatLosesTheValueIsReportedNotCorrect) {
  sim::AvrModel avr;
  avr.calibration = 0xA5;
  IspRig rig(avr, Adapter::kSerial, WithCell15(0x9C));
  // The write is accepted but the cell falls back to 9C. The report's "new: 9C" therefore shows
  // that it prints the value read back, not the A5 that was sent.
  rig.rig().controller().faults().leaky_cell = sim::Faults::LeakyCell{15, 0x9C};
  ASSERT_TRUE(rig.main().ChooseMenu(res::kCalibrateItem));
  EXPECT_EQ(Boxes(rig), (std::vector<Box>{
                            {"correct: A5\n\nold: 9C\nnew: 9C", "calibration not correct!", 0}}));
}

// An erased signature still counts as connected, so calibration carries on. There is one warning
// because this command connects to the chip once.
TEST(IspCalibration, ErasedChipIsCalibratedAfterItsWarning) {
  sim::AvrModel avr;
  avr.signature = {0xFF, 0xFF, 0xFF};
  avr.calibration = 0xA5;
  IspRig rig(avr, Adapter::kSerial, WithCell15(0x9C));
  ASSERT_TRUE(rig.main().ChooseMenu(res::kCalibrateItem));
  EXPECT_EQ(Boxes(rig),
            (std::vector<Box>{{"Device Code erased!\n\n", "Warning:", 0},
                              {"correct: A5\n\nold: 9C\nnew: A5", "calibration successful!", 0}}));
}

// The chip itself connects normally here; the failure comes later, at the handshake. That is why
// caption and owner differ from the "ERROR!" box of a failed chip connection.
TEST(IspCalibration, FirmwareThatNeverAnswersIsReportedAsNoConnection) {
  IspRig rig({}, Adapter::kSerial, SilentFirmware());
  ASSERT_TRUE(rig.main().ChooseMenu(res::kCalibrateItem));
  EXPECT_EQ(Boxes(rig), (std::vector<Box>{{"no connection!", "Error", kMainWindow}}));
  EXPECT_TRUE(rig.rig().controller().log().empty());
  // The failure display blanks the field through the status display.
  EXPECT_EQ(rig.main().Text(res::kStatusField), std::string(81, ' '));
  EXPECT_FALSE(rig.main().IsItemEnabled(res::kStatusField));
}

// The earlier reads succeed and only the write to cell 15 fails, so the single box is the write
// error and no calibration report follows it.
TEST(IspCalibration, FailedCellWriteStopsAfterItsMessage) {
  IspRig rig;
  rig.rig().controller().faults().failing_write_cell = 15;
  ASSERT_TRUE(rig.main().ChooseMenu(res::kCalibrateItem));
  EXPECT_EQ(Boxes(rig), (std::vector<Box>{{"writing error!", "Error!", 0}}));
  EXPECT_EQ(rig.main().Text(res::kStatusField), " ");
  EXPECT_FALSE(rig.main().IsItemEnabled(res::kStatusField));
  // No read-back after the failed write.
  EXPECT_EQ(rig.rig().controller().log().back().kind, DecodedCommand::Kind::kWrite);
}

// A locked chip answers the enable but returns 00 01 02 as its signature. Family 01 is not
// accepted, so ConnectIsp fails and both commands end at the same box.
TEST(IspService, LockedChipStopsBothCommandsWithNoConnection) {
  for (int item : {res::kCalibrateItem, res::kControllerInfoItem}) {
    SCOPED_TRACE(item);
    sim::AvrModel avr;
    avr.locked = true;
    IspRig rig(avr);
    ASSERT_TRUE(rig.main().ChooseMenu(item));
    EXPECT_EQ(Boxes(rig), (std::vector<Box>{{"no connection!", "ERROR!", 0}}));
    EXPECT_EQ(rig.main().Text(res::kStatusField), kConnecting);
    // The firmware was never restarted for a handshake.
    EXPECT_TRUE(rig.rig().controller().log().empty());
    // Stricter than the empty log above: not even a raw byte reached the controller.
    EXPECT_EQ(rig.rig().controller().bytes_received().size(), 0u);
  }
}

TEST(IspService, MissingChipStopsBothCommandsWithNoConnection) {
  for (int item : {res::kCalibrateItem, res::kControllerInfoItem}) {
    SCOPED_TRACE(item);
    sim::AvrModel avr;
    avr.present = false;
    IspRig rig(avr);
    ASSERT_TRUE(rig.main().ChooseMenu(item));
    EXPECT_EQ(Boxes(rig), (std::vector<Box>{{"no connection!", "ERROR!", 0}}));
    // This is the cost of exactly one failed ConnectIsp, so neither command tries again by itself:
    // three single tries plus two bursts of 35, 3 + 70 = 73.
    EXPECT_EQ(rig.chip().enable_instructions(), 73);
  }
}

class IspControllerInfo : public ::testing::TestWithParam<Adapter> {};

INSTANTIATE_TEST_SUITE_P(Adapters, IspControllerInfo,
                         ::testing::Values(Adapter::kSerial, Adapter::kParallelDriver),
                         [](const auto& param_info) {
                           // The returned name becomes part of the test's name, where GoogleTest
                           // accepts only letters, digits and underscores.
                           return testing::AdapterName(param_info.param);
                         });

// The setup answer and no answer at all both go on to the fuse bits.
TEST_P(IspControllerInfo, ShowsSignatureLockAndFuseBits) {
  // Unlike calibration, which needs the firmware to reach its cell, this command reads everything
  // from the chip, so silence is no error here.
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent firmware" : "setup firmware");
    sim::AvrModel avr;
    avr.signature = {0x1E, 0x93, 0x07};
    avr.fuse_high = 0xD9;
    avr.fuse_low = 0x3F;
    avr.lock = 0xFC;
    IspRig rig(avr, GetParam(), silent ? SilentFirmware() : sim::DefaultControllerModel());
    ASSERT_TRUE(rig.main().ChooseMenu(res::kControllerInfoItem));

    const std::string info =
        "Vendor Code: 1E\nPart Family: 93\nPart Number: 07\n\n"
        "Lockbits: FC\nFuse HB: D9\nFuse LB: 3F\n";
    EXPECT_EQ(Boxes(rig), (std::vector<Box>{{info, "Info:", 0}}));
    EXPECT_EQ(Lines(info),
              (std::vector<std::string>{"Vendor Code: 1E", "Part Family: 93", "Part Number: 07", "",
                                        "Lockbits: FC", "Fuse HB: D9", "Fuse LB: 3F"}));
    // The stored text is the one shown in the box: the "Echo 53 received" line that ConnectIsp
    // leaves at the end has given way to the lock and fuse lines.
    EXPECT_EQ(rig.state().chip_info_text, info);
    // The second connection, then the fuse and lock reads in their order.
    EXPECT_EQ(rig.SinceLastStart(),
              (std::vector<sim::AvrEvent>{Start(), Frame(0xAC530000), Frame(0x30000000),
                                          Frame(0x30000100), Frame(0x30000200), Frame(0x58080000),
                                          Frame(0x50000000), Frame(0x58000000)}));
    // The command ends with the chip still in programming mode and the connecting text still in
    // place, whereas calibration restarts the firmware.
    EXPECT_TRUE(rig.chip().programming_enabled());
    EXPECT_EQ(rig.main().Text(res::kStatusField), kConnecting);
  }
}

// An answer that merely repeats the sent bytes is treated differently from silence: it ends the
// command before any fuse is read.
TEST(IspControllerInfoSerial, EchoingDeviceIsNoOrventa) {
  IspRig rig;
  rig.rig().controller().faults().echo_device = true;
  ASSERT_TRUE(rig.main().ChooseMenu(res::kControllerInfoItem));
  EXPECT_EQ(Boxes(rig), (std::vector<Box>{{"device is no Orventa!", "ERROR!", 0}}));
  // Two bytes are enough to recognise the echo; nothing more is sent afterwards.
  EXPECT_EQ(rig.rig().controller().bytes_received(), (std::vector<std::uint8_t>{0xFE, 0xFE}));
  EXPECT_EQ(rig.chip().starts(), 1) << "no second connection";
  EXPECT_EQ(rig.main().Text(res::kStatusField), " ");
  EXPECT_FALSE(rig.main().IsItemEnabled(res::kStatusField));
}

// The command connects once before the handshake and once more for the fuse reads, and each
// connection warns about the erased signature. The info box still follows, with lock and fuse
// values from the model's defaults.
TEST(IspControllerInfoSerial, ErasedChipShowsItsInfoAfterBothWarnings) {
  sim::AvrModel avr;
  avr.signature = {0xFF, 0xFF, 0xFF};
  IspRig rig(avr);
  ASSERT_TRUE(rig.main().ChooseMenu(res::kControllerInfoItem));
  const Box warning{"Device Code erased!\n\n", "Warning:", 0};
  const Box info{
      "Vendor Code: FF\nPart Family: FF\nPart Number: FF\n\n"
      "Lockbits: FF\nFuse HB: D9\nFuse LB: 3F\n",
      "Info:", 0};
  EXPECT_EQ(Boxes(rig), (std::vector<Box>{warning, warning, info}));
}

}  // namespace
}  // namespace orv
