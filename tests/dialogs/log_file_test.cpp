/*
 * Tests the dialog that reads, clears and writes back four counters, held in cells 23, 24, 25 and
 * 34. Read fills the fields and enables Reset and Write; Reset changes just the fields, and Write
 * sends what they show. The feature byte and the controller type decide which cells a Write
 * covers, and a failing cell ends it early. The last test follows the result into the main
 * window's form, whose own Write sends the counters too.
 */
#include "dialogs/log_file.h"

#include <gtest/gtest.h>

#include "dialogs/dialog_rig.h"
#include "resources/control_ids.h"
#include "support/rig.h"

namespace orv {
namespace {

using namespace orv::res;
using testing::CellTraffic;
using testing::DialogRig;
using testing::ModelWith;
using testing::Transcript;
using Lines = std::vector<std::string>;

// In the order of the cells 23, 24, 25 and 34, which is also the order of Counters' arguments, so
// texts and values line up by position.
constexpr int kCounterFields[] = {kTransmitterCounterField, kOvertempCounterField,
                                  kUndervoltageCounterField, kBlockedCounterField};

Lines CounterTexts(const ui::HeadlessWindow& window) {
  Lines texts;
  for (int field : kCounterFields) texts.push_back(window.Text(field));
  return texts;
}

sim::ControllerModel Counters(int transmitter, int overtemp, int undervoltage, int blocked) {
  return ModelWith({{23, transmitter}, {24, overtemp}, {25, undervoltage}, {34, blocked}});
}

TEST(LogFile, ReadShowsTheCountersAndEnablesResetAndWrite) {
  DialogRig rig({.model = Counters(3, 0, 255, 7)});
  rig.Run(kLogFileItem, kLogDialogTemplate, [&](ui::HeadlessWindow& window) {
    EXPECT_EQ(CounterTexts(window), (Lines{"", "", "", ""}));
    // Before a Read there is nothing to clear or send, so both buttons are disabled and the clicks
    // return false.
    EXPECT_FALSE(window.Click(kLogResetButton));
    EXPECT_FALSE(window.Click(kLogWriteButton));
    rig.controller().ClearLog();
    EXPECT_TRUE(window.Click(kLogReadButton));
    // Numbers are padded with a space to two characters; 255 needs three and gets none.
    EXPECT_EQ(CounterTexts(window), (Lines{" 3", " 0", "255", " 7"}));
    EXPECT_TRUE(window.IsItemEnabled(kLogResetButton));
    EXPECT_TRUE(window.IsItemEnabled(kLogWriteButton));
    EXPECT_FALSE(window.Type(kTransmitterCounterField, "9"));  // read-only
    EXPECT_TRUE(window.Click(kLogDoneButton));
    EXPECT_EQ(window.result(), kLogDoneButton);
  });
  EXPECT_EQ(CellTraffic(rig.controller()), (Lines{"R23", "R24", "R25", "R34"}));
  EXPECT_EQ(Transcript(rig.desktop()), (Lines{"modal Log File", "beep"}));
  EXPECT_EQ(rig.main().Text(kStatusField), " ");
}

TEST(LogFile, WriteSequenceFollowsFeatureByteAndControllerType) {
  struct Case {
    const char* name;
    int version_word;
    int feature_byte;
    Lines writes;
  };
  // Bit 1 of the feature byte adds cell 34: set in 0x1F and 0x02, clear in 0x1D (binary 11101) and
  // 0x00. Type 0x40, the high byte of 0x4005, adds writes of 255 to cells 59 to 63, with cell 61
  // written twice. The lists are compared exactly, so order and repetition count.
  const Case cases[] = {
      {"blocked-motor counter", 0x2105, 0x1F, {"W23=3", "W24=0", "W25=255", "W34=7"}},
      {"no blocked-motor counter", 0x2105, 0x1D, {"W23=3", "W24=0", "W25=255"}},
      {"type 0x40",
       0x4005,
       0x02,
       {"W23=3", "W24=0", "W25=255", "W34=7", "W59=255", "W60=255", "W61=255", "W61=255", "W62=255",
        "W63=255"}},
      {"type 0x40 without the counter",
       0x4005,
       0x00,
       {"W23=3", "W24=0", "W25=255", "W59=255", "W60=255", "W61=255", "W61=255", "W62=255",
        "W63=255"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogRig rig({.model = Counters(3, 0, 255, 7),
                   .version_word = c.version_word,
                   .feature_byte = c.feature_byte});
    rig.Run(kLogFileItem, kLogDialogTemplate, [&](ui::HeadlessWindow& window) {
      window.Click(kLogReadButton);
      rig.controller().model().cells[34] = 99;  // must stay where it is not written
      rig.controller().ClearLog();
      rig.desktop().ClearTranscript();
      window.Click(kLogWriteButton);
    });
    EXPECT_EQ(CellTraffic(rig.controller()), c.writes);
    // 99 was put in after the Read, so 7 proves a write and 99 proves none. The size test comes
    // first because the second case has three writes and no index 3.
    EXPECT_EQ(rig.Cell(34), c.writes.size() > 3 && c.writes[3] == "W34=7" ? 7 : 99);
    EXPECT_EQ(Transcript(rig.desktop()), (Lines{"beep"}));
  }
}

TEST(LogFile, ResetShowsZerosThatOnlyWriteSends) {
  DialogRig rig({.model = Counters(3, 4, 5, 6)});
  rig.Run(kLogFileItem, kLogDialogTemplate, [&](ui::HeadlessWindow& window) {
    window.Click(kLogReadButton);
    rig.controller().ClearLog();
    window.Click(kLogResetButton);
    EXPECT_EQ(CounterTexts(window), (Lines{" 0", " 0", " 0", " 0"}));
    EXPECT_TRUE(CellTraffic(rig.controller()).empty());
    window.Click(kLogWriteButton);
  });
  EXPECT_EQ(CellTraffic(rig.controller()), (Lines{"W23=0", "W24=0", "W25=0", "W34=0"}));
  for (int cell : {23, 24, 25, 34}) EXPECT_EQ(rig.Cell(cell), 0);
}

TEST(LogFile, ResetThenDoneLeavesTheCounters) {
  DialogRig rig({.model = Counters(3, 4, 5, 6)});
  rig.Run(kLogFileItem, kLogDialogTemplate, [&](ui::HeadlessWindow& window) {
    window.Click(kLogReadButton);
    rig.controller().ClearLog();
    window.Click(kLogResetButton);
    window.Click(kLogDoneButton);
  });
  EXPECT_TRUE(CellTraffic(rig.controller()).empty());
  EXPECT_EQ(rig.Cell(23), 3);
  EXPECT_EQ(rig.Cell(24), 4);
  EXPECT_EQ(rig.Cell(25), 5);
  EXPECT_EQ(rig.Cell(34), 6);
}

TEST(LogFile, FailedWriteStopsWithTheSecondWritingError) {
  // Type 0x40 has the longest write sequence, so a Write that went on after the failure would show
  // in the traffic.
  DialogRig rig({.model = Counters(3, 4, 5, 6), .version_word = 0x4005});
  rig.Run(kLogFileItem, kLogDialogTemplate, [&](ui::HeadlessWindow& window) {
    window.Click(kLogReadButton);
    window.Click(kLogResetButton);
    rig.controller().faults().failing_write_cell = 24;
    rig.controller().ClearLog();
    rig.desktop().ClearTranscript();
    window.Click(kLogWriteButton);
  });
  // The failed W24 is in the log as well, since the controller saw the command; nothing follows
  // it.
  EXPECT_EQ(CellTraffic(rig.controller()), (Lines{"W23=0", "W24=0"}));
  EXPECT_EQ(Transcript(rig.desktop()),
            (Lines{"box Error!|writing error!", "box Error!|writing error!"}));
  EXPECT_EQ(rig.Cell(23), 0);  // written before the failure
  EXPECT_EQ(rig.Cell(25), 5);
}

// The main window's form holds the counters of its Read; a clear in the
// dialog is what the user wants kept, so the form follows what the dialog
// wrote, and the main Write sends that (after a failed dialog Write: what
// reached the controller).
TEST(LogFile, TheMainFormFollowsTheCountersTheDialogWrote) {
  // 0 stands for no failing cell; 24 lets the first counter through and stops at the second.
  for (const int failing_cell : {0, 24}) {
    SCOPED_TRACE(failing_cell);
    // Uses Rig directly, because the main window's real Read has to fill the form here, not
    // DialogRig's preset.
    testing::RigOptions options;
    options.model = Counters(3, 4, 5, 6);
    testing::Rig rig(options);
    rig.OpenMainWindow();
    ASSERT_TRUE(rig.main().Click(kReadButton));
    rig.desktop().QueueDialogScript(kLogDialogTemplate, [&](ui::HeadlessWindow& window) {
      window.Click(kLogReadButton);
      window.Click(kLogResetButton);
      rig.controller().faults().failing_write_cell = failing_cell;
      window.Click(kLogWriteButton);
      // Cleared again so that the main window's Write below can go through.
      rig.controller().faults().failing_write_cell = 0;
      window.Click(kLogDoneButton);
    });
    ASSERT_TRUE(rig.main().ChooseMenu(kLogFileItem));
    rig.controller().ClearLog();
    ASSERT_TRUE(rig.main().Click(kWriteButton));
    const Lines all = CellTraffic(rig.controller());
    Lines counters;
    for (const std::string& write : all) {
      // Picks the counters out of the main Write's traffic; the equals sign keeps a prefix such as
      // W23 from matching a longer number.
      for (const char* cell : {"W23=", "W24=", "W25=", "W34="}) {
        if (write.starts_with(cell)) counters.push_back(write);
      }
    }
    // After the failure at 24, cell 23 is 0 in the form and the other three keep the 4, 5 and 6 of
    // the main Read.
    const Lines expected = failing_cell == 0 ? Lines{"W23=0", "W24=0", "W25=0", "W34=0"}
                                             : Lines{"W23=0", "W24=4", "W25=5", "W34=6"};
    EXPECT_EQ(counters, expected);
  }
}

}  // namespace
}  // namespace orv
