// The form's interlocks through the main window, as a user clicks them.
#include <gtest/gtest.h>

#include "resources/control_ids.h"
#include "settings/settings_fixture.h"

namespace orv {
namespace {

using namespace orv::res;
using testing::Box;
using testing::Boxes;
using testing::SettingsRig;

// Boxes returns what the desktop has recorded since the last ClearTranscript, so comparing with
// this one-element list also proves that an action raised exactly one box. The 0 is the box's
// owner.
const std::vector<Box> kReadFirst = {{"Error!", "Read values first!", 0}};

// No read is done here, so each settings control must refuse with one box. How the control looks
// afterwards differs: the radios end up unchecked, while the threshold box keeps its tick.
TEST(FormInterlocks, BeforeAnyReadTheSettingsControlsAskForARead) {
  SettingsRig s("type20_16mhz.json");
  ui::HeadlessWindow& w = s.main();
  ui::HeadlessDesktop& desktop = s.rig.desktop();

  ASSERT_TRUE(w.Click(kChop78Radio));
  EXPECT_EQ(Boxes(desktop), kReadFirst);
  EXPECT_FALSE(w.IsItemChecked(kChop78Radio));
  EXPECT_FALSE(w.IsItemChecked(kChop156Radio));

  // Without clearing between steps, the earlier box would still be in the transcript and the
  // comparison with a single box would fail.
  desktop.ClearTranscript();
  ASSERT_TRUE(w.Click(kNicdThresholdCheck));
  EXPECT_EQ(Boxes(desktop), kReadFirst);
  EXPECT_TRUE(w.IsItemChecked(kNicdThresholdCheck));  // as the click left it
  // Apart from the tick, the click has no effect. After a read the same click stores 255 and
  // disables the voltage field; here the field stays enabled and the threshold stays 0.
  EXPECT_TRUE(w.IsItemEnabled(kFixedVoltageEdit));
  EXPECT_EQ(s.form().cutoff_threshold, 0);

  for (int battery : {kNicdBatteryRadio, kLipoBatteryRadio}) {
    desktop.ClearTranscript();
    ASSERT_TRUE(w.Click(battery));
    EXPECT_EQ(Boxes(desktop), kReadFirst);
    EXPECT_FALSE(w.IsItemChecked(kNicdBatteryRadio));
    EXPECT_FALSE(w.IsItemChecked(kLipoBatteryRadio));
  }

  desktop.ClearTranscript();
  ASSERT_TRUE(w.Type(kLipoCountEdit, "3"));
  EXPECT_EQ(Boxes(desktop), kReadFirst);
  // The typed 3 is refused, not kept for later: the form's count is still 0.
  EXPECT_EQ(s.form().lipo_count, 0);

  // The low-voltage buttons and the RPM switch work freely.
  desktop.ClearTranscript();
  ASSERT_TRUE(w.Click(kSwitchOffRadio));
  ASSERT_TRUE(w.Click(kRpmControlCheck));
  EXPECT_TRUE(Boxes(desktop).empty());
  EXPECT_TRUE(w.IsItemChecked(kSwitchOffRadio));
  // Covers the whole test: neither the refused clicks nor the accepted ones send a byte to the
  // controller.
  EXPECT_TRUE(s.controller().bytes_received().empty());
}

TEST(FormInterlocks, ChoppingButtonsExcludeEachOther) {
  SettingsRig s("type20_16mhz.json");
  // The read has to come first, since without it each chopping click would only raise the "Read
  // values first!" box.
  s.ReadMainAndForget();
  ui::HeadlessWindow& w = s.main();
  ASSERT_TRUE(w.IsItemChecked(kChop156Radio));
  ASSERT_TRUE(w.Click(kChop78Radio));
  EXPECT_TRUE(w.IsItemChecked(kChop78Radio));
  EXPECT_FALSE(w.IsItemChecked(kChop156Radio));
  ASSERT_TRUE(w.Click(kChop156Radio));
  EXPECT_FALSE(w.IsItemChecked(kChop78Radio));
  EXPECT_TRUE(w.IsItemChecked(kChop156Radio));
  EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
}

TEST(FormInterlocks, IgnoreDisablesTheThresholdButKeepsIt) {
  SettingsRig s("type20_16mhz.json");  // reduce power, 0,8V/cell
  s.ReadMainAndForget();
  ui::HeadlessWindow& w = s.main();
  ASSERT_TRUE(w.Click(kIgnoreRadio));
  EXPECT_TRUE(w.IsItemChecked(kIgnoreRadio));
  EXPECT_FALSE(w.IsItemChecked(kReducePowerRadio));
  EXPECT_FALSE(w.IsItemChecked(kSwitchOffRadio));
  // A blanked field holds a single space, not an empty string, so the comparison must include it.
  EXPECT_EQ(w.Text(kFixedVoltageEdit), " ");
  for (int id : {kNicdThresholdCheck, kLipoThresholdCheck, kFixedVoltageEdit}) {
    EXPECT_FALSE(w.IsItemEnabled(id)) << id;
  }
  EXPECT_TRUE(w.IsItemChecked(kNicdThresholdCheck));
  // 255 is the value the NiCd box stores for its automatic threshold. Ignoring low voltage
  // disables the controls but leaves both the tick and this value, which is what lets "switch off"
  // bring them back below.
  EXPECT_EQ(s.form().cutoff_threshold, 255);

  // With the automatic threshold, "switch off" shows it again.
  ASSERT_TRUE(w.Click(kSwitchOffRadio));
  EXPECT_TRUE(w.IsItemChecked(kSwitchOffRadio));
  EXPECT_FALSE(w.IsItemChecked(kIgnoreRadio));
  EXPECT_TRUE(w.IsItemChecked(kNicdThresholdCheck));
  EXPECT_FALSE(w.IsItemChecked(kLipoThresholdCheck));
  // The voltage field stays disabled even though the threshold boxes are usable again, because the
  // ticked NiCd box still supplies the threshold.
  EXPECT_FALSE(w.IsItemEnabled(kFixedVoltageEdit));
  EXPECT_TRUE(w.IsItemEnabled(kNicdThresholdCheck));
}

// Typing alone is not what is checked here: the text is converted when a low-voltage radio is
// clicked. A comma or a point is accepted as decimal separator, and 7,2 becomes 128.
TEST(FormInterlocks, ReducePowerConvertsATypedVoltageInRange) {
  SettingsRig s("type20_8mhz.json");  // switch off, fixed 7.0 V = 125
  s.ReadMainAndForget();
  ui::HeadlessWindow& w = s.main();
  ASSERT_TRUE(w.Type(kFixedVoltageEdit, "7,2"));
  ASSERT_TRUE(w.Click(kReducePowerRadio));
  EXPECT_EQ(s.form().cutoff_threshold, 128);
  EXPECT_FALSE(w.IsItemChecked(kNicdThresholdCheck));
  EXPECT_FALSE(w.IsItemChecked(kLipoThresholdCheck));
  EXPECT_TRUE(w.IsItemEnabled(kFixedVoltageEdit));

  // Too high, too low and not a number: each leaves the 128 from 7,2 in place, neither clamped nor
  // reset, and the field stays enabled for another try.
  for (const char* text : {"11", "4,4", "no"}) {
    ASSERT_TRUE(w.Type(kFixedVoltageEdit, text));
    ASSERT_TRUE(w.Click(kSwitchOffRadio));
    EXPECT_EQ(s.form().cutoff_threshold, 128) << text;
    EXPECT_TRUE(w.IsItemEnabled(kFixedVoltageEdit));
  }
  // The interlock range is 4.5 to 10.5 V for every type.
  ASSERT_TRUE(w.Type(kFixedVoltageEdit, "4.5"));
  ASSERT_TRUE(w.Click(kReducePowerRadio));
  // The lower limit itself is accepted: 4.5 V gives 80, on the same scale of roughly 17.8 counts
  // per volt as 7.2 V and 128.
  EXPECT_EQ(s.form().cutoff_threshold, 80);
  EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
}

TEST(FormInterlocks, AutomaticThresholdBoxes) {
  SettingsRig s("type20_8mhz.json");  // fixed voltage shown
  s.ReadMainAndForget();
  ui::HeadlessWindow& w = s.main();
  ASSERT_TRUE(w.Click(kLipoThresholdCheck));
  // The LiPo box stores 0 and the NiCd box 255. Zero alone does not prove that the LiPo box is
  // ticked: it is also the value before any read, and it remains after the box is unticked below.
  EXPECT_EQ(s.form().cutoff_threshold, 0);
  EXPECT_FALSE(w.IsItemEnabled(kFixedVoltageEdit));
  EXPECT_EQ(w.Text(kFixedVoltageEdit), " ");
  EXPECT_FALSE(w.IsItemChecked(kNicdThresholdCheck));
  EXPECT_FALSE(w.IsItemChecked(kNicdBatteryRadio));

  ASSERT_TRUE(w.Click(kLipoThresholdCheck));  // unchecked again
  EXPECT_TRUE(w.IsItemEnabled(kFixedVoltageEdit));
  // Unticking only gives the voltage field back; the earlier 125 is not restored.
  EXPECT_EQ(s.form().cutoff_threshold, 0);

  ASSERT_TRUE(w.Click(kNicdThresholdCheck));
  EXPECT_EQ(s.form().cutoff_threshold, 255);
  EXPECT_FALSE(w.IsItemEnabled(kFixedVoltageEdit));
  EXPECT_FALSE(w.IsItemChecked(kLipoThresholdCheck));
  EXPECT_EQ(w.Text(kLipoCountEdit), " ");
  EXPECT_TRUE(w.IsItemChecked(kNicdBatteryRadio));  // a 0x2x controller
  EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
}

// The LiPo radio is clicked first so that the NiCd box meets a LiPo selection. Its handler checks
// the NiCd radio without clearing the other, so both end up checked, on either controller type.
TEST(FormInterlocks, NicdBoxAlsoChecksNicdBatteryAndLeavesLipoBattery) {
  for (const char* file : {"type20_16mhz.json", "type21.json"}) {
    SCOPED_TRACE(file);
    SettingsRig s(file);
    s.ReadMainAndForget();
    ui::HeadlessWindow& w = s.main();
    ASSERT_TRUE(w.Click(kLipoBatteryRadio));  // "2-3 LiPo's" now checked
    ASSERT_TRUE(w.IsItemChecked(kLipoBatteryRadio));
    ASSERT_TRUE(w.Click(kNicdThresholdCheck));
    EXPECT_TRUE(w.IsItemChecked(kNicdThresholdCheck));
    EXPECT_TRUE(w.IsItemChecked(kNicdBatteryRadio));
    EXPECT_TRUE(w.IsItemChecked(kLipoBatteryRadio));
  }
}

// One battery click: the radio states set beforehand, then the expected radios, threshold boxes
// and stored threshold. With blanks set, the voltage text must become a single space; otherwise it
// must still read 7.0.
struct BatteryCase {
  const char* name;
  int click;
  bool nicd_before;
  bool lipo_before;
  bool nicd_after, lipo_after, nicd_box, lipo_box;
  int threshold;
  bool blanks;
};

TEST(FormInterlocks, BatteryTypeClicks) {
  // Clicking the radio that is already checked switches to the other type and leaves the voltage
  // text; clicking the unchecked one selects it and blanks the text. Either way the threshold
  // follows the resulting type: 255 for NiCd, 0 for LiPo.
  const BatteryCase cases[] = {
      {"checked NiCd switches to LiPo", kNicdBatteryRadio, true, false, false, true, false, true, 0,
       false},
      {"unchecked NiCd", kNicdBatteryRadio, false, true, true, false, true, false, 255, true},
      {"checked LiPo switches to NiCd", kLipoBatteryRadio, false, true, true, false, true, false,
       255, false},
      {"unchecked LiPo", kLipoBatteryRadio, true, false, false, true, false, true, 0, true},
  };
  for (const BatteryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig per case, so that each starts from the 7.0 V text and no threshold carries over
    // from the previous row.
    SettingsRig s("type20_8mhz.json");
    s.ReadMainAndForget();
    ui::HeadlessWindow& w = s.main();
    w.CheckItem(kNicdBatteryRadio, c.nicd_before);
    w.CheckItem(kLipoBatteryRadio, c.lipo_before);
    // Taken just before the click, because a battery click must not change whether the field is
    // enabled, unlike a click on a threshold box.
    const bool field_enabled = w.IsItemEnabled(kFixedVoltageEdit);
    ASSERT_TRUE(w.Click(c.click));
    EXPECT_EQ(w.IsItemChecked(kNicdBatteryRadio), c.nicd_after);
    EXPECT_EQ(w.IsItemChecked(kLipoBatteryRadio), c.lipo_after);
    EXPECT_EQ(w.IsItemChecked(kNicdThresholdCheck), c.nicd_box);
    EXPECT_EQ(w.IsItemChecked(kLipoThresholdCheck), c.lipo_box);
    EXPECT_EQ(s.form().cutoff_threshold, c.threshold);
    EXPECT_EQ(w.Text(kFixedVoltageEdit), c.blanks ? " " : "7.0");
    EXPECT_EQ(w.IsItemEnabled(kFixedVoltageEdit), field_enabled);
    EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
  }
}

TEST(FormInterlocks, LipoCountRunsOnEachTextChange) {
  SettingsRig s("type20_16mhz.json");  // NiCd battery checked
  s.ReadMainAndForget();
  ui::HeadlessWindow& w = s.main();
  ASSERT_TRUE(w.IsItemChecked(kNicdBatteryRadio));
  // The repaint count shows whether the handler ran: one more for a changed text, none when the
  // same text is set again.
  const int repaints = w.repaints();
  // A blank from a handler counts as 0 and leaves the battery type.
  w.SetItemText(kLipoCountEdit, "  ");
  EXPECT_TRUE(w.IsItemChecked(kNicdBatteryRadio));
  EXPECT_EQ(s.form().lipo_count, 0);
  EXPECT_EQ(w.repaints(), repaints + 1);
  w.SetItemText(kLipoCountEdit, "  ");  // no change, no run
  EXPECT_EQ(w.repaints(), repaints + 1);
  w.SetItemText(kLipoCountEdit, "3");
  EXPECT_EQ(s.form().lipo_count, 3);
  // A count above zero clears the NiCd radio, which the blank text did not.
  EXPECT_FALSE(w.IsItemChecked(kNicdBatteryRadio));
  w.SetItemText(kLipoCountEdit, "1234");
  // Only the first three characters count, so 1234 is stored as 123.
  EXPECT_EQ(s.form().lipo_count, 123);
  EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
}

TEST(FormInterlocks, UncheckingRpmControlEmptiesTheFrequencyForGood) {
  SettingsRig s("type21.json");
  s.ReadMainAndForget();
  ui::HeadlessWindow& w = s.main();
  ASSERT_EQ(w.Text(kMaxFrequencyField), " 158");
  ASSERT_TRUE(w.Click(kRpmControlCheck));
  EXPECT_EQ(w.Text(kMaxFrequencyField), "         ");
  EXPECT_FALSE(w.IsItemEnabled(kMaxFrequencyField));
  ASSERT_TRUE(w.Click(kRpmControlCheck));
  EXPECT_TRUE(w.IsItemChecked(kRpmControlCheck));
  // Ticking the box again restores the tick but not the number: the 158 from the read is gone from
  // the field.
  EXPECT_EQ(w.Text(kMaxFrequencyField), "         ");
}

}  // namespace
}  // namespace orv
