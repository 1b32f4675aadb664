/*
 * Drives the Lock Functions dialog against a simulated controller and checks its controls, the
 * cell traffic, the boxes and the main window. A Read goes through the version cells 32 and 33,
 * the feature byte in 31 and the needed software in 35, and reaches the lock byte in 13 only if no
 * check refuses. Write needs an earlier successful Read, because it builds the new byte from the
 * one that Read kept. Several tests clear the log or transcript inside the script, so that the
 * comparisons cover just the step under test.
 */
#include "dialogs/lock_functions.h"

#include <gtest/gtest.h>

#include "dialogs/dialog_rig.h"
#include "resources/control_ids.h"

namespace orv {
namespace {

using namespace orv::res;
using testing::CellTraffic;
using testing::DialogRig;
using testing::DialogRigOptions;
using testing::ModelWith;
using testing::Transcript;
using Lines = std::vector<std::string>;

const char* const kNotAvailable =
    "box ERROR!|Function not available with \nthis version of controller!";

struct LockView {
  bool rc_checked = false;
  bool test_checked = false;
  bool locks_enabled = false;
  bool write_enabled = false;
};

// Takes a copy inside the script, while the dialog is open, for checks after it has ended.
// locks_enabled needs both check boxes enabled, so a half-enabled pair counts as disabled.
LockView ViewOf(const ui::HeadlessWindow& window) {
  return {window.IsItemChecked(kLockRcSetupCheck), window.IsItemChecked(kLockTestprogramCheck),
          window.IsItemEnabled(kLockRcSetupCheck) && window.IsItemEnabled(kLockTestprogramCheck),
          window.IsItemEnabled(kLockWriteButton)};
}

TEST(LockFunctions, ReadIdentifiesTheControllerAndShowsTheLocks) {
  struct Case {
    int lock_byte;
    bool rc_checked;
    bool test_checked;
  };
  // Bit 0 set means RC setup allowed (box unchecked); bit 1 set locks the
  // test program (box checked).
  for (const Case c : {Case{0x01, false, false}, Case{0x02, true, true}, Case{0x00, true, false},
                       Case{0xFF, false, true}}) {
    SCOPED_TRACE(c.lock_byte);
    // The feature byte 0x0F differs from the rig's preset 0x1F, so the checks below show that the
    // dialog's Read replaced it.
    DialogRig rig({.model = ModelWith({{13, c.lock_byte}, {31, 0x0F}})});
    LockView before;
    LockView after;
    rig.Run(kLockFunctionsItem, kLockDialogTemplate, [&](ui::HeadlessWindow& window) {
      before = ViewOf(window);
      rig.controller().ClearLog();
      EXPECT_TRUE(window.Click(kLockReadButton));
      after = ViewOf(window);
      EXPECT_TRUE(window.Click(kCancelCommand));
    });
    EXPECT_FALSE(before.locks_enabled);
    EXPECT_FALSE(before.write_enabled);
    EXPECT_EQ(CellTraffic(rig.controller()), (Lines{"R32", "R33", "R31", "R35", "R13"}));
    EXPECT_EQ(after.rc_checked, c.rc_checked);
    EXPECT_EQ(after.test_checked, c.test_checked);
    EXPECT_TRUE(after.locks_enabled);
    EXPECT_TRUE(after.write_enabled);
    EXPECT_EQ(rig.main().Text(kVersionField), "V 21.05-0F");
    // Cell 32 is the high byte and cell 33 the low one: 0x21 * 256 + 0x05 = 0x2105.
    EXPECT_EQ(rig.app().state().form.version_word, 0x2105);
    EXPECT_EQ(rig.app().state().form.feature_byte, 0x0F);
    EXPECT_EQ(Transcript(rig.desktop()), (Lines{"modal Lock Functions", "beep"}));
  }
}

TEST(LockFunctions, ReadShowsOkInTheMainStatusAndEndBlanksIt) {
  DialogRig rig;
  std::string status_after_read;
  // Starts as true so that EXPECT_FALSE cannot pass when the script never ran.
  bool status_enabled = true;
  rig.Run(kLockFunctionsItem, kLockDialogTemplate, [&](ui::HeadlessWindow& window) {
    window.Click(kLockReadButton);
    status_after_read = rig.main().Text(kStatusField);
    status_enabled = rig.main().IsItemEnabled(kStatusField);
    window.Click(kCancelCommand);
    EXPECT_TRUE(window.ended());
  });
  EXPECT_EQ(status_after_read, "ok");
  EXPECT_FALSE(status_enabled);
  EXPECT_EQ(rig.main().Text(kStatusField), " ");
}

TEST(LockFunctions, VersionChecks) {
  struct Case {
    int type;
    int version;
    int needed_software;
    const char* refusal;  // nullptr: accepted
  };
  // Lock support needs low 12 bits of at least 3: 0x2002 gives 2, 0x2003 gives 3 and 0x2102 gives
  // 0x102. Type 0x80 is refused although 0x8005 gives 5. In the last row the version is good, but
  // cell 35 holds 33 where 32 is accepted.
  const Case cases[] = {
      {0x20, 0x02, 32, kNotAvailable},  // low 12 bits 2: no locks yet
      {0x20, 0x03, 32, nullptr},
      {0x21, 0x02, 32, nullptr},  // low 12 bits 0x102
      {0x80, 0x05, 32, kNotAvailable},
      {0x21, 0x05, 33, "box ERROR!|Please download the latest version of this software!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 256 + c.version);
    DialogRig rig(
        {.model = ModelWith({{32, c.type}, {33, c.version}, {35, c.needed_software}, {31, 0x07}})});
    LockView after;
    rig.Run(kLockFunctionsItem, kLockDialogTemplate, [&](ui::HeadlessWindow& window) {
      rig.controller().ClearLog();
      window.Click(kLockReadButton);
      after = ViewOf(window);
    });
    const int version_word = c.type * 256 + c.version;
    // The version and feature byte reach the form and the main window even when the Read is
    // refused.
    EXPECT_EQ(rig.app().state().form.version_word, version_word);
    EXPECT_EQ(rig.app().state().form.feature_byte, 0x07);
    char version_text[16];
    std::snprintf(version_text, sizeof version_text, "V %02X.%02X-07", c.type, c.version);
    EXPECT_EQ(rig.main().Text(kVersionField), version_text);
    if (c.refusal == nullptr) {
      EXPECT_EQ(Transcript(rig.desktop()), (Lines{"modal Lock Functions", "beep"}));
      EXPECT_TRUE(after.write_enabled);
    } else {
      EXPECT_EQ(Transcript(rig.desktop()), (Lines{"modal Lock Functions", c.refusal}));
      // R13 is absent: the refusal comes before the lock byte is read, so there is nothing to show
      // or write.
      EXPECT_EQ(CellTraffic(rig.controller()), (Lines{"R32", "R33", "R31", "R35"}));
      EXPECT_FALSE(after.write_enabled);
      EXPECT_FALSE(after.locks_enabled);
    }
  }
}

TEST(LockFunctions, ErasedVersionCellsStopTheReadAndUnmarkTheSettings) {
  DialogRig rig({.model = ModelWith({{32, 0xFF}, {33, 0xFF}})});
  // A text put there by hand, to show that the stopped Read leaves the field alone while
  // version_word becomes 0xFFFF.
  rig.main().SetItemText(kVersionField, "V 21.05-1F");
  rig.Run(kLockFunctionsItem, kLockDialogTemplate, [&](ui::HeadlessWindow& window) {
    rig.controller().ClearLog();
    window.Click(kLockReadButton);
    EXPECT_FALSE(window.IsItemEnabled(kLockWriteButton));
  });
  EXPECT_EQ(CellTraffic(rig.controller()), (Lines{"R32", "R33"}));
  EXPECT_EQ(Transcript(rig.desktop()),
            (Lines{"modal Lock Functions", "box ERROR!|Available after setup with RC!"}));
  EXPECT_EQ(rig.app().state().form.version_word, 0xFFFF);
  EXPECT_EQ(rig.main().Text(kVersionField), "V 21.05-1F");

  // The settings now count as not read.
  rig.desktop().ClearTranscript();
  // No script is queued: the command is expected to stop at its box without opening the dialog.
  rig.main().ChooseMenu(kLockFunctionsItem);
  EXPECT_EQ(Transcript(rig.desktop()), (Lines{"box Error!|Read values first!"}));
}

TEST(LockFunctions, WriteChangesBitsZeroAndOneOfTheLastReadLockByte) {
  struct Case {
    int lock_byte;
    bool rc_locked;
    bool test_locked;
    int stored;
  };
  // Bit 0 is the inverse of rc_locked, bit 1 equals test_locked and the other six bits stay. For
  // 0x56 with only the test program locked, 0x54 is kept and both low bits are set, giving 0x57.
  const Case cases[] = {
      {0xFC, false, false, 0xFD},
      {0xFC, true, true, 0xFE},
      {0x01, true, false, 0x00},
      {0x56, false, true, 0x57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock_byte);
    DialogRig rig({.model = ModelWith({{13, c.lock_byte}})});
    rig.Run(kLockFunctionsItem, kLockDialogTemplate, [&](ui::HeadlessWindow& window) {
      window.Click(kLockReadButton);
      // The firmware changes the cell after the Read: Write starts from
      // what the Read showed all the same.
      rig.controller().model().cells[13] = 0x00;
      // A click toggles the box, so it is made only where the Read left the other state.
      if (window.IsItemChecked(kLockRcSetupCheck) != c.rc_locked) {
        window.Click(kLockRcSetupCheck);
      }
      if (window.IsItemChecked(kLockTestprogramCheck) != c.test_locked) {
        window.Click(kLockTestprogramCheck);
      }
      rig.controller().ClearLog();
      rig.desktop().ClearTranscript();
      window.Click(kLockWriteButton);
    });
    EXPECT_EQ(CellTraffic(rig.controller()), (Lines{"W13=" + std::to_string(c.stored)}));
    EXPECT_EQ(rig.Cell(13), c.stored);
    EXPECT_EQ(Transcript(rig.desktop()), (Lines{"beep"}));
    EXPECT_EQ(rig.main().Text(kStatusField), " ");  // End blanked the "ok"
  }
}

TEST(LockFunctions, FailedWriteShowsTheSecondWritingError) {
  DialogRig rig;
  std::string status;
  rig.Run(kLockFunctionsItem, kLockDialogTemplate, [&](ui::HeadlessWindow& window) {
    window.Click(kLockReadButton);
    // Set after the Read, so the failure hits the Write alone. One failed write shows the same box
    // twice.
    rig.controller().faults().failing_write_cell = 13;
    rig.desktop().ClearTranscript();
    window.Click(kLockWriteButton);
    status = rig.main().Text(kStatusField);
  });
  EXPECT_EQ(Transcript(rig.desktop()),
            (Lines{"box Error!|writing error!", "box Error!|writing error!"}));
  EXPECT_NE(status, "ok");
}

TEST(LockFunctions, WriteAndLocksWaitForASuccessfulRead) {
  // The dialog still opens, since the form holds the rig's 0x2105 and not the 0x2002 in the cells.
  DialogRig rig({.model = ModelWith({{33, 0x02}, {32, 0x20}})});
  rig.Run(kLockFunctionsItem, kLockDialogTemplate, [&](ui::HeadlessWindow& window) {
    // Click returns false on a disabled control.
    EXPECT_FALSE(window.Click(kLockWriteButton));
    EXPECT_FALSE(window.Click(kLockRcSetupCheck));
    window.Click(kLockReadButton);  // refused: firmware without locks
    EXPECT_FALSE(window.Click(kLockWriteButton));
    rig.controller().model().cells[33] = 0x05;
    window.Click(kLockReadButton);
    EXPECT_TRUE(window.IsItemEnabled(kLockWriteButton));
    // A later refused Read leaves them enabled.
    rig.controller().model().cells[35] = 40;
    window.Click(kLockReadButton);
    EXPECT_TRUE(window.IsItemEnabled(kLockWriteButton));
    EXPECT_TRUE(window.IsItemEnabled(kLockRcSetupCheck));
  });
}

}  // namespace
}  // namespace orv
