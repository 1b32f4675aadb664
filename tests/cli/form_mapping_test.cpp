// The settings form as JSON and back: read from a main window that the test
// fills itself, and written into it with user actions; and as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cli/form_text.h"
#include "resources/control_ids.h"
#include "resources/main_window.h"
#include "settings/form_reader.h"
#include "settings/form_writer.h"
#include "settings/settings_edit.h"
#include "settings/settings_fields.h"
#include "ui/headless.h"

namespace orv {
namespace {

using namespace orv::res;
using nlohmann::json;
using nlohmann::ordered_json;

// Stands in for the main window's procedure: fills the combo boxes as its
// initialisation does, records every command, and checks a clicked
// program-checked radio button and unchecks the others of its group (the
// form's own handlers do that and more).
class FormProcedure final : public ui::DialogHandler {
 public:
  // Captions go in table order, so an entry's position in the table is also its index in the combo
  // box. The tests count on that when they select by number.
  void OnInit(ui::Window& window) override {
    for (const settings::ComboChoice& item : settings::kTimings)
      window.ComboAdd(kTimingCombo, item.caption);
    for (const settings::ComboChoice& item : settings::kBrakes)
      window.ComboAdd(kBrakeCombo, item.caption);
  }
  // The id is recorded first, whether or not it belongs to a group. For a group's button, every
  // member is then set to whether it is the clicked one; an id outside the groups changes nothing
  // else here.
  void OnCommand(ui::Window& window, int id) override {
    commands.push_back(id);
    for (const std::vector<int>& group : kGroups) {
      if (std::find(group.begin(), group.end(), id) == group.end()) continue;
      for (int member : group) window.CheckItem(member, member == id);
    }
  }
  // Ids in the order they arrived. Nothing in the class empties the list, so a test that checks it
  // clears it right before the edit it measures.
  std::vector<int> commands;

 private:
  // The tolerance radios and the two threshold boxes are in no group, so a command from one of
  // them leaves its neighbours as they are.
  const std::vector<std::vector<int>> kGroups = {{kIgnoreRadio, kReducePowerRadio, kSwitchOffRadio},
                                                 {kNicdBatteryRadio, kLipoBatteryRadio},
                                                 {kChop78Radio, kChop156Radio}};
};

class FormMapping : public ::testing::Test {
 protected:
  // Each call opens another window with the same procedure, so two windows in one test would
  // record into the same command list.
  ui::HeadlessWindow& Open() { return desktop_.Open(resources::MainWindowTemplate(), procedure_); }
  // A main Read's form as the window shows it, the texts in the window's
  // own formats.
  void FillMainRead(ui::HeadlessWindow& w) {
    // The texts are deliberately uneven, as the reader must cope with all of them: numbers padded
    // with blanks, a decimal comma in the threshold ("7,2" is read as 7.2) and decimal points in
    // the pulse times ("1.90" is read as 1.9).
    w.SetItemText(kVersionField, "V 21.05-1F");
    w.CheckItem(kLipoBatteryRadio, true);
    w.SetItemText(kLipoCountEdit, "  3");
    w.CheckItem(kSwitchOffRadio, true);
    w.SetItemText(kFixedVoltageEdit, "7,2");
    w.CheckItem(kOvertempCheck, true);
    w.CheckItem(kRpmLimitCheck, true);
    w.CheckItem(kForwardReverseCheck, true);
    w.SetItemText(kFullSpeedPulseField, "1.90");
    w.SetItemText(kNeutralPulseField, "1.50");
    w.SetItemText(kStopPulseField, "1.10");
    w.SetItemText(kControlSpeedEdit, " 10");
    w.SetItemText(kStartupPowerEdit, " 20");
    // Both selections are indexes into the tables added at initialisation: brake 2 is read back as
    // "medium" and timing 3 as "22.5".
    w.ComboSelect(kBrakeCombo, 2);
    w.ComboSelect(kTimingCombo, 3);
    w.CheckItem(kChop156Radio, true);
    w.CheckItem(kToleranceHighRadio, true);
    w.CheckItem(kRpmControlCheck, true);
    w.SetItemText(kMaxFrequencyField, " 158");
    w.SetItemText(kTransmitterCounterField, " 3");
    w.SetItemText(kOvertempCounterField, " 0");
    w.SetItemText(kUndervoltageCounterField, " 1");
    w.SetItemText(kBlockedCounterField, "255");
  }

  ui::HeadlessDesktop desktop_;
  FormProcedure procedure_;
};

// What ReadForm must give for the window filled above. The ordered type keeps the keys as they are
// written here, so their order is part of the expectation. The threshold is a number, while the
// timing is a text because "auto" is one of its values.
const ordered_json kMainRead = ordered_json::parse(R"({
  "version": "V 21.05-1F", "battery_type": "lipo", "lipo_count": 3,
  "low_voltage": "switch_off", "threshold": 7.2,
  "overtemperature_protection": true, "blocked_motor_protection": false, "rpm_limit": true,
  "active_free_wheeling": false, "forward_reverse": true,
  "rc_pulse_ms": {"full_speed": 1.9, "neutral": 1.5, "stop": 1.1},
  "control_speed": 10, "startup_power": 20, "emf_brake": "medium", "timing": "22.5",
  "chopping_frequency": "15.6kHz", "signal_tolerance": "high", "rpm_control": true,
  "max_frequency_hz": 158,
  "counters": {"transmitter_failure": 3, "overtemperature": 0, "undervoltage": 1,
               "blocked_motor": 255}
})");

TEST_F(FormMapping, MainReadBecomesNamedFieldsInOrder) {
  ui::HeadlessWindow& window = Open();
  FillMainRead(window);
  const ordered_json form = settings::ReadForm(window, settings::FormSource::kMainSettings);
  // Comparing the dumps makes the order of the fields and the form of the numbers count, and a
  // failure shows both texts.
  EXPECT_EQ(form.dump(), kMainRead.dump());
}

TEST_F(FormMapping, ModelMemoryLeavesTheMainOnlyFieldsNull) {
  ui::HeadlessWindow& window = Open();
  FillMainRead(window);
  // The window still shows the main values, such as a control speed of 10; the source alone
  // decides that they are not reported.
  const ordered_json form = settings::ReadForm(window, settings::FormSource::kModelMemory);
  for (const char* field : {"forward_reverse", "rc_pulse_ms", "control_speed", "signal_tolerance",
                            "rpm_control", "max_frequency_hz", "counters"}) {
    // Reading through at() throws for a missing key, so the field has to be present with a null
    // and may not simply be left out.
    EXPECT_TRUE(form.at(field).is_null()) << field;
  }
  EXPECT_EQ(form.at("startup_power"), 20);
  EXPECT_EQ(form.at("timing"), "22.5");
  EXPECT_EQ(form.at("battery_type"), "lipo");
}

TEST_F(FormMapping, BlankFieldsAndNoChoiceAreNull) {
  ui::HeadlessWindow& window = Open();
  window.SetItemText(kControlSpeedEdit, " ");
  window.SetItemText(kMaxFrequencyField, "    ");
  // A typed text that matches no caption counts as no choice, just like the timing box, where
  // nothing was selected at all.
  window.TypeCombo(kBrakeCombo, "strong");
  const ordered_json form = settings::ReadForm(window, settings::FormSource::kMainSettings);
  for (const char* field :
       {"version", "battery_type", "lipo_count", "low_voltage", "threshold", "control_speed",
        "emf_brake", "timing", "chopping_frequency", "signal_tolerance", "max_frequency_hz"}) {
    EXPECT_TRUE(form.at(field).is_null()) << field;
  }
  // The group of pulse times stays an object with null members when the window is blank; for a
  // model memory the whole group is null.
  EXPECT_TRUE(form.at("rc_pulse_ms").at("stop").is_null());
}

TEST_F(FormMapping, LipoWinsTheThresholdWhenBothBoxesAreChecked) {
  ui::HeadlessWindow& window = Open();
  window.CheckItem(kNicdThresholdCheck, true);
  EXPECT_EQ(settings::ReadForm(window, settings::FormSource::kMainSettings).at("threshold"),
            "0.8V_per_cell");
  // The first box stays checked, so both are on for the second read and the order of preference
  // shows.
  window.CheckItem(kLipoThresholdCheck, true);
  EXPECT_EQ(settings::ReadForm(window, settings::FormSource::kMainSettings).at("threshold"),
            "lipo");
}

TEST_F(FormMapping, TextShowsTheWindowsCaptionsAligned) {
  ui::HeadlessWindow& window = Open();
  FillMainRead(window);
  // Reading as a model memory puts both kinds of line in one text: fields with a value, and null
  // fields shown as "-". Values start at column 32 and are turned back into captions, so "22.5" is
  // printed with a comma and a degree sign.
  const std::string text =
      cli::FormAsText(settings::ReadForm(window, settings::FormSource::kModelMemory));
  EXPECT_EQ(text,
            "Version/Typ                     V 21.05-1F\n"
            "Battery Typ                     2-3 LiPo's\n"
            "Number of LiPo's                3\n"
            "Low Voltage Protection          switch off\n"
            "cut-off threshold               7.2 Volt\n"
            "overtemp. protection            yes\n"
            "blocked motor protect.          no\n"
            "RPM-limit                       yes\n"
            "active free wheeling            no\n"
            "forward / reverse               -\n"
            "full speed (ms)                 -\n"
            "neutral (ms)                    -\n"
            "stop/ret. (ms)                  -\n"
            "control speed (1 - 50)          -\n"
            "startup-power (1 - 50)          20\n"
            "EMF brake                       medium\n"
            "timing                          22,5\u00B0\n"
            "Chopping Frequency              15,6 kHz\n"
            "Signal Tolerance (receiver)     -\n"
            "active RPM control              -\n"
            "max. frequency (motorphase Hz)  -\n"
            "Cut Off: transmitter failure    -\n"
            "Cut Off: overtemperature        -\n"
            "Cut Off: undervoltage           -\n"
            "Cut Off: blocked motor          -\n");
}

// Takes the fields as a settings file would bring them, without any --set options. A refused edit
// marks the test as failed but returns an empty edit, so the caller runs on and reports its own
// checks too.
settings::SettingsEdit Edit(const std::string& fields,
                            settings::EditTarget target = settings::EditTarget::kMainSettings) {
  std::string error;
  std::optional<settings::SettingsEdit> edit =
      settings::MakeSettingsEdit(json::parse(fields), {}, target, &error);
  EXPECT_TRUE(edit.has_value()) << error;
  return edit.value_or(settings::SettingsEdit{});
}

TEST_F(FormMapping, ReadOutputWrittenBackGivesTheSameForm) {
  ui::HeadlessWindow& source = Open();
  FillMainRead(source);
  const ordered_json read = settings::ReadForm(source, settings::FormSource::kMainSettings);

  ui::HeadlessWindow& target = Open();
  // The target starts with other choices than the source has, such as timing 5 ("auto") against 3,
  // so an edit that skipped one of them would show in the comparison.
  target.CheckItem(kIgnoreRadio, true);
  target.CheckItem(kNicdBatteryRadio, true);
  target.CheckItem(kNicdThresholdCheck, true);
  target.CheckItem(kBlockedMotorCheck, true);
  target.CheckItem(kToleranceSmallRadio, true);
  target.ComboSelect(kTimingCombo, 5);
  // The whole Read goes in, including fields like the version that --set refuses; from a file they
  // are passed over.
  ASSERT_EQ(settings::ApplySettingsEdit(target, Edit(read.dump())), std::nullopt);

  ordered_json written = settings::ReadForm(target, settings::FormSource::kMainSettings);
  ordered_json expected = read;
  // These are shown by a Read but not written by an edit. The new window never had them, so they
  // are taken out of both sides before comparing.
  for (const char* shown : {"version", "rc_pulse_ms", "max_frequency_hz", "counters"}) {
    written.erase(shown);
    expected.erase(shown);
  }
  EXPECT_EQ(written.dump(), expected.dump());
}

TEST_F(FormMapping, ClicksOnlyWhatMustChangeModeThenBatteryThenThreshold) {
  ui::HeadlessWindow& window = Open();
  window.CheckItem(kIgnoreRadio, true);
  window.CheckItem(kNicdBatteryRadio, true);
  window.CheckItem(kNicdThresholdCheck, true);
  window.CheckItem(kRpmLimitCheck, true);
  procedure_.commands.clear();

  // The RPM limit and the battery type already have the wanted state and must cause no click. The
  // low voltage mode stands last in the JSON, yet its click has to come first.
  ASSERT_EQ(settings::ApplySettingsEdit(window, Edit(R"({"rpm_limit": true, "battery_type": "nicd",
                                 "threshold": 7.2, "low_voltage": "switch_off"})")),
            std::nullopt);
  // The mode, then the threshold box unchecked to free the fixed voltage.
  EXPECT_EQ(procedure_.commands, (std::vector<int>{kSwitchOffRadio, kNicdThresholdCheck}));
  EXPECT_EQ(window.Text(kFixedVoltageEdit), "7.2");
  EXPECT_TRUE(window.IsItemChecked(kRpmLimitCheck));

  // Continues from the state the first edit left: mode switch off, NiCd battery, both threshold
  // boxes unchecked. All three choices differ now, so each gets one click, again in the fixed
  // order and not in that of the JSON.
  procedure_.commands.clear();
  ASSERT_EQ(settings::ApplySettingsEdit(
                window, Edit(R"({"threshold": "0.8V_per_cell", "battery_type": "lipo",
                                 "low_voltage": "reduce_power", "timing": 7.5})")),
            std::nullopt);
  EXPECT_EQ(procedure_.commands,
            (std::vector<int>{kReducePowerRadio, kLipoBatteryRadio, kNicdThresholdCheck}));
  // Selecting in a combo box leaves no entry in the command list, so the timing is checked by its
  // index: 7.5 is the second entry.
  EXPECT_EQ(window.ComboSelection(kTimingCombo), 1);
}

TEST_F(FormMapping, ARefusedActionNamesTheFieldAndStopsThere) {
  ui::HeadlessWindow& window = Open();
  // A disabled box cannot be clicked by a user, so the edit that needs it has to be refused.
  window.EnableItem(kRpmControlCheck, false);
  window.SetItemText(kStartupPowerEdit, " 20");
  const std::optional<std::string> refused =
      settings::ApplySettingsEdit(window, Edit(R"({"startup_power": 30, "rpm_control": true})"));
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->find("'rpm_control'"), std::string::npos) << *refused;
  // The startup power stands first in the JSON but still has its old text: the switch is tried
  // before the number is typed, and the refusal ends the edit there.
  EXPECT_EQ(window.Text(kStartupPowerEdit), " 20");
  EXPECT_FALSE(window.IsItemChecked(kRpmControlCheck));
}

TEST(SettingsEdit, FileMayCarryWhatTheTargetDoesNotTake) {
  const json read = json::parse(kMainRead.dump());
  std::string error;
  // Main-only fields in a file are dropped without an error when the target is a model memory, so
  // a saved main Read can be used as it is. The same field given with --set is refused, as the
  // option tests show.
  std::optional<settings::SettingsEdit> edit =
      settings::MakeSettingsEdit(read, {}, settings::EditTarget::kModelMemory, &error);
  ASSERT_TRUE(edit.has_value()) << error;
  EXPECT_FALSE(edit->control_speed.has_value());
  EXPECT_FALSE(edit->tolerance_radio.has_value());
  for (const auto& [id, on] : edit->switches) {
    EXPECT_NE(id, kForwardReverseCheck);
    EXPECT_NE(id, kRpmControlCheck);
  }
  EXPECT_EQ(edit->startup_power, 20);
}

TEST(SettingsEdit, OptionsGoOverTheFileAndNullLeavesAField) {
  std::string error;
  // The file's control speed of 51 is out of range, yet the edit is accepted: the option replaces
  // it with 12 before the values are checked. The timing goes from "auto" to index 0 in the same
  // way.
  std::optional<settings::SettingsEdit> edit = settings::MakeSettingsEdit(
      json::parse(R"({"control_speed": 51, "timing": "auto", "emf_brake": null})"),
      {"control_speed=12", "timing=0", "rpm_limit=false", "threshold=lipo"},
      settings::EditTarget::kMainSettings, &error);
  ASSERT_TRUE(edit.has_value()) << error;
  EXPECT_EQ(edit->control_speed, 12);
  EXPECT_EQ(edit->timing_index, 0);
  // Null means "leave as it is", so the edit holds no brake choice at all, which is different from
  // choosing index 0.
  EXPECT_FALSE(edit->brake_index.has_value());
  EXPECT_EQ(edit->threshold_check, kLipoThresholdCheck);
  // Switches not named in the file or the options must not appear, or the edit would change boxes
  // nobody asked about.
  ASSERT_EQ(edit->switches.size(), 1u);
  EXPECT_EQ(edit->switches[0], std::make_pair(kRpmLimitCheck, false));
}

TEST(SettingsEdit, TimingTakesTheAngleAsTextOrNumber) {
  struct Case {
    const char* value;
    int index;
  };
  // The index is the position in 0, 7.5, 15, 22.5, 30, auto. Numbers are compared by value, so 15
  // and 15.0 both give 2, and a quoted angle gives the same index as the bare number.
  const Case cases[] = {{"0", 0},    {"\"0\"", 0},    {"7.5", 1}, {"\"7.5\"", 1}, {"15", 2},
                        {"15.0", 2}, {"\"22.5\"", 3}, {"30", 4},  {"\"auto\"", 5}};
  for (const Case& c : cases) {
    std::string error;
    auto edit =
        settings::MakeSettingsEdit(json::parse(std::string("{\"timing\": ") + c.value + "}"), {},
                                   settings::EditTarget::kMainSettings, &error);
    ASSERT_TRUE(edit.has_value()) << c.value << ": " << error;
    EXPECT_EQ(edit->timing_index, c.index) << c.value;
  }
}

}  // namespace
}  // namespace orv
