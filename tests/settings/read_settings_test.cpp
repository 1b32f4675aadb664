// Reading the main settings and the model memories end to end: the cells on
// the wire, the form filled, the messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "resources/control_ids.h"
#include "settings/settings_fixture.h"

namespace orv {
namespace {

using namespace orv::res;
using testing::Beeps;
using testing::Box;
using testing::Boxes;
using testing::kMainOwner;
using testing::ReadCells;
using testing::ReadyController;
using testing::SettingsRig;

using Cells = std::vector<int>;

// Main settings: 17 only with the brake bit, 11 only with the RPM-control
// bit, 34 only with the blocked-motor feature.
Cells MainReadOrder(bool brake, bool rpm_control, bool blocked_counter) {
  // A read can be refused within the first six cells, before any setting is fetched. Cell 21
  // appears twice, once ahead of option byte 10 and again just ahead of cell 22. With all three
  // flags false the list has 17 + 2 + 9 = 28 cells.
  Cells cells = {12, 15, 32, 33, 31, 35, 30, 9, 8, 7, 6, 5, 4, 21, 10, 18, 16};
  if (brake) cells.push_back(17);
  cells.insert(cells.end(), {27, 28});
  if (rpm_control) cells.push_back(11);
  cells.insert(cells.end(), {21, 22, 20, 14, 19, 26, 23, 24, 25});
  if (blocked_counter) cells.push_back(34);
  return cells;
}

// One controller file, the exact order of cells its main read must produce, and what the form must
// show afterwards. The strings keep their padding because fields are compared as text, so " 12"
// and "12" differ.
struct MainReadCase {
  const char* file;
  Cells wire;
  const char* version;
  const char* pulses[3];  // full speed, neutral, stop
  const char* timing;
  const char* brake;
  // Whether the 15.6 kHz radio is enabled is checked apart from its state: that frequency has no
  // code at 8 MHz, so type20_8mhz.json expects it disabled.
  bool chop78, chop156, chop156_enabled;
  bool ignore, reduce, switch_off;
  bool nicd_check, lipo_check;
  // A single space means that no fixed voltage is shown, as with the automatic threshold 255.
  const char* fixed_voltage;
  bool fixed_voltage_enabled;
  bool nicd_battery, lipo_battery;
  bool rpm_control;
  const char* max_frequency;
  const char* control_speed;
  const char* startup_power;
  int tolerance_radio;
  const char* counters[4];
  // Bit 0x40 goes with the extra read of cell 17 and bit 0x20 with that of cell 11: 0x49 has only
  // the first, 0x29 only the second, and 0x99 neither.
  int option_byte;
  // The raw threshold behind the voltage text: 125 shows as "7.0" on type 0x20, and 56 as "6.0" on
  // type 0x21.
  int cutoff;
};

TEST(ReadSettings, FullReadOfEachReadyController) {
  const MainReadCase cases[] = {
      {"type20_8mhz.json",
       MainReadOrder(true, false, true),
       "V 20.05-1E",
       {"1.92", "1.51", "1.09"},
       "22,5\u00B0",
       "medium",
       true,
       false,
       false,
       false,
       false,
       true,
       false,
       false,
       "7.0",
       true,
       false,
       false,
       false,
       "    ",
       " 12",
       " 15",
       kToleranceSmallRadio,
       {" 2", " 0", " 4", " 1"},
       0x49,
       125},
      {"type20_16mhz.json",
       MainReadOrder(false, false, true),
       "V 20.06-1F",
       {"1.90", "1.50", "1.10"},
       "15,0\u00B0",
       " off",
       false,
       true,
       true,
       false,
       true,
       false,
       true,
       false,
       " ",
       false,
       true,
       false,
       false,
       "    ",
       " 10",
       " 20",
       kToleranceMediumRadio,
       {" 3", " 0", " 1", " 0"},
       0x99,
       255},
      {"type21.json",
       MainReadOrder(false, true, true),
       "V 21.03-1F",
       {"1.89", "1.51", "1.12"},
       " 7,5\u00B0",
       " off",
       true,
       false,
       true,
       false,
       true,
       false,
       false,
       false,
       "6.0",
       true,
       false,
       false,
       true,
       " 158",
       " 20",
       " 18",
       kToleranceHighRadio,
       {" 0", " 1", " 0", " 2"},
       0x29,
       56},
  };
  for (const MainReadCase& c : cases) {
    SCOPED_TRACE(c.file);
    SettingsRig s(c.file);
    ui::HeadlessWindow& w = s.main();
    ASSERT_TRUE(w.Click(kReadButton));

    // The whole sequence is compared, repeats included, so an additional or reordered read fails
    // here even when the form ends up right.
    EXPECT_EQ(ReadCells(s.controller()), c.wire);
    EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
    // A completed read beeps once; a refused one stays silent.
    EXPECT_EQ(Beeps(s.rig.desktop()), 1);
    EXPECT_EQ(w.Text(kStatusField), "OK");
    EXPECT_FALSE(w.IsItemEnabled(kStatusField));
    EXPECT_TRUE(w.IsItemEnabled(kWriteButton));

    EXPECT_EQ(w.Text(kVersionField), c.version);
    EXPECT_EQ(w.Text(kFullSpeedPulseField), c.pulses[0]);
    EXPECT_EQ(w.Text(kNeutralPulseField), c.pulses[1]);
    EXPECT_EQ(w.Text(kStopPulseField), c.pulses[2]);
    EXPECT_EQ(w.Text(kTimingCombo), c.timing);
    EXPECT_EQ(w.Text(kBrakeCombo), c.brake);
    EXPECT_EQ(w.IsItemChecked(kChop78Radio), c.chop78);
    EXPECT_EQ(w.IsItemChecked(kChop156Radio), c.chop156);
    EXPECT_EQ(w.IsItemEnabled(kChop156Radio), c.chop156_enabled);
    EXPECT_EQ(w.IsItemChecked(kIgnoreRadio), c.ignore);
    EXPECT_EQ(w.IsItemChecked(kReducePowerRadio), c.reduce);
    EXPECT_EQ(w.IsItemChecked(kSwitchOffRadio), c.switch_off);
    EXPECT_EQ(w.IsItemChecked(kNicdThresholdCheck), c.nicd_check);
    EXPECT_EQ(w.IsItemChecked(kLipoThresholdCheck), c.lipo_check);
    EXPECT_EQ(w.Text(kFixedVoltageEdit), c.fixed_voltage);
    EXPECT_EQ(w.IsItemEnabled(kFixedVoltageEdit), c.fixed_voltage_enabled);
    EXPECT_EQ(w.IsItemChecked(kNicdBatteryRadio), c.nicd_battery);
    EXPECT_EQ(w.IsItemChecked(kLipoBatteryRadio), c.lipo_battery);
    EXPECT_FALSE(w.IsItemEnabled(kLipoCountEdit));
    EXPECT_EQ(w.IsItemChecked(kRpmControlCheck), c.rpm_control);
    EXPECT_EQ(w.Text(kMaxFrequencyField), c.max_frequency);
    EXPECT_FALSE(w.IsItemEnabled(kMaxFrequencyField));
    EXPECT_EQ(w.Text(kControlSpeedEdit), c.control_speed);
    EXPECT_EQ(w.Text(kStartupPowerEdit), c.startup_power);
    // Exactly one of the three radios may be checked, the one named by the case.
    for (int id : {kToleranceSmallRadio, kToleranceMediumRadio, kToleranceHighRadio}) {
      EXPECT_EQ(w.IsItemChecked(id), id == c.tolerance_radio) << id;
    }
    EXPECT_EQ(w.Text(kTransmitterCounterField), c.counters[0]);
    EXPECT_EQ(w.Text(kOvertempCounterField), c.counters[1]);
    EXPECT_EQ(w.Text(kUndervoltageCounterField), c.counters[2]);
    EXPECT_EQ(w.Text(kBlockedCounterField), c.counters[3]);

    const settings::FormState& form = s.form();
    const sim::ControllerModel& model = s.controller().model();
    // Cell 32 is the high byte: 0x20 and 0x05 make 0x2005, which the version field shows as "V
    // 20.05".
    EXPECT_EQ(form.version_word, model.cells[32] * 256 + model.cells[33]);
    EXPECT_EQ(form.feature_byte, model.cells[31]);
    EXPECT_EQ(form.clock_mhz, model.cells[30]);
    EXPECT_EQ(form.option_byte, c.option_byte);
    EXPECT_EQ(form.cutoff_threshold, c.cutoff);
    // The word is kept even when RPM control is off, since cells 27 and 28 are read in either
    // case.
    EXPECT_EQ(form.rpm_control_value, model.cells[27] * 256 + model.cells[28]);
  }
}

TEST(ReadSettings, EveryReadyControllerFileReadsOrIsRefused) {
  // Refusals based on the controller's cells are owned by the main window, while the connection
  // failures further down have owner 0.
  const auto refused = [](const char* text) { return Box{"Error", text, kMainOwner}; };
  // A file without an entry here is expected to read to the end, so a new controller file that
  // gets refused must be added.
  const std::map<std::string, Box> refusals = {
      {"type40.json",
       refused("PC-Program not suitable,\nPlease download the compatible software !")},
      {"refused_not_set_up.json", refused("Available after setup with RC!")},
      {"refused_version_erased.json", refused("Available after setup with RC!")},
      {"refused_newer_program.json",
       refused("Please download the latest version of this software!")},
      // The failures a user can try on the emulator.
      {"fault_no_adaptor.json", {"Error", "No Adaptor found at COM1\n", 0}},
      {"fault_no_answer.json", {"ERROR!", "no connection!", 0}},
      {"fault_not_supported.json", {"ERROR!", "device not supported!", 0}},
  };
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ORVENTA_SOURCE_DIR) +
                                                               "/src/sim/controllers")) {
    if (entry.path().extension() != ".json") continue;
    const std::string file = entry.path().filename().string();
    SCOPED_TRACE(file);
    ++files;
    SettingsRig s(file);
    ASSERT_TRUE(s.main().Click(kReadButton));
    auto refusal = refusals.find(file);
    if (refusal == refusals.end()) {
      EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
      EXPECT_EQ(s.main().Text(kStatusField), "OK");
      // 29 is the 28 unconditional cells plus cell 34, so each file that reads must also have the
      // blocked-motor feature. The two option bits add cells 17 and 11.
      EXPECT_EQ(ReadCells(s.controller()).size(), 29u + (s.form().option_byte & 0x40 ? 1 : 0) +
                                                      (s.form().option_byte & 0x20 ? 1 : 0));
    } else {
      EXPECT_EQ(Boxes(s.rig.desktop()), std::vector<Box>{refusal->second});
    }
  }
  // Shows that the loop really ran over the whole set; adding or removing a controller file
  // changes this number.
  EXPECT_EQ(files, 15);
}

TEST(WriteSettings, TheReadyWritingErrorControllerRefusesTheWrite) {
  SettingsRig s("fault_writing_error.json");
  // Write is enabled only by a completed main read. This controller reads normally, so the one box
  // expected below comes from the write alone.
  s.ReadMainAndForget();
  ASSERT_TRUE(s.main().Click(kWriteButton));
  EXPECT_EQ(Boxes(s.rig.desktop()), (std::vector<Box>{{"Error!", "writing error!", 0}}));
}

TEST(ReadSettings, FirstReadRestartsTheControllerThenReadsWithoutRestart) {
  SettingsRig s("type20_16mhz.json");
  ASSERT_TRUE(s.main().Click(kReadButton));
  // The restart belongs to the first connection. The count must still be 1 after the second read,
  // which beeps and completes like the first.
  EXPECT_EQ(s.controller().resets(), 1);
  ASSERT_TRUE(s.main().Click(kReadButton));
  EXPECT_EQ(s.controller().resets(), 1);
  EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
  EXPECT_EQ(Beeps(s.rig.desktop()), 2);
}

// What a memory read must show. Fields that only the main settings have are missing here, because
// the test expects the same blank state for them in each case.
struct MemoryReadCase {
  const char* file;
  int command;
  // Cell 41 or 51 comes twice: first as the last check, where an empty memory is refused, and
  // later among the settings. The settings follow the main order by slot, so 40, 43, 41 match 10,
  // 18, 16, and cell 52 is read only where a brake is set.
  Cells wire;
  const char* timing;
  const char* brake;
  bool chop78, chop156;
  bool ignore, reduce, switch_off;
  const char* fixed_voltage;
  // Independent of the cutoff below: the first case has 255, the automatic NiCd threshold, in its
  // memory, yet expects this radio unchecked.
  bool nicd_battery;
  bool overtemp;
  const char* startup_power;
  // 255 and 0 are the automatic thresholds and leave the voltage text blank; 53 is a fixed one and
  // shows as "5.7" on type 0x21.
  int cutoff;
};

TEST(ReadSettings, ModelMemoriesFillOnlyWhatAMemoryHolds) {
  const MemoryReadCase cases[] = {
      {"type20_8mhz_memories.json",
       kReadMemory1Item,
       {12, 15, 32, 33, 31, 35, 41, 30, 21, 40, 43, 41, 46, 47, 45, 44},
       "15,0\u00B0",
       " off",
       true,
       false,
       false,
       true,
       false,
       " ",
       false,
       false,
       " 25",
       255},
      {"type20_8mhz_memories.json",
       kReadMemory2Item,
       {12, 15, 32, 33, 31, 35, 51, 30, 21, 50, 53, 51, 52, 56, 57, 55, 54},
       "auto",
       "soft",
       true,
       false,
       false,
       false,
       true,
       " ",
       false,
       true,
       "  8",
       0},
      {"type21_memories.json",
       kReadMemory1Item,
       {12, 15, 32, 33, 31, 35, 41, 30, 21, 40, 43, 41, 46, 47, 45, 44},
       "22,5\u00B0",
       " off",
       false,
       true,
       false,
       false,
       true,
       "5.7",
       false,
       true,
       " 22",
       53},
      {"type21_memories.json",
       kReadMemory2Item,
       {12, 15, 32, 33, 31, 35, 51, 30, 21, 50, 53, 51, 52, 56, 57, 55, 54},
       "30,0\u00B0",
       "medium",
       true,
       false,
       true,
       false,
       false,
       " ",
       false,
       false,
       " 40",
       255},
  };
  for (const MemoryReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.command));
    SettingsRig s(c.file);
    ui::HeadlessWindow& w = s.main();
    // The main read fills the fields first, so finding them blank after the memory read proves
    // that they were cleared and not just never set.
    ASSERT_TRUE(w.Click(kReadButton));
    // Drops the main read's cells and beep, so that the checks below count only the memory read.
    s.Forget();
    ASSERT_TRUE(w.ChooseMenu(c.command));

    EXPECT_EQ(ReadCells(s.controller()), c.wire);
    EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
    EXPECT_EQ(Beeps(s.rig.desktop()), 1);
    EXPECT_EQ(w.Text(kStatusField), "OK");
    EXPECT_EQ(w.Text(kTimingCombo), c.timing);
    EXPECT_EQ(w.Text(kBrakeCombo), c.brake);
    EXPECT_EQ(w.IsItemChecked(kChop78Radio), c.chop78);
    EXPECT_EQ(w.IsItemChecked(kChop156Radio), c.chop156);
    EXPECT_EQ(w.IsItemChecked(kIgnoreRadio), c.ignore);
    EXPECT_EQ(w.IsItemChecked(kReducePowerRadio), c.reduce);
    EXPECT_EQ(w.IsItemChecked(kSwitchOffRadio), c.switch_off);
    EXPECT_EQ(w.Text(kFixedVoltageEdit), c.fixed_voltage);
    EXPECT_EQ(w.IsItemChecked(kOvertempCheck), c.overtemp);
    EXPECT_EQ(w.Text(kStartupPowerEdit), c.startup_power);
    EXPECT_EQ(s.form().cutoff_threshold, c.cutoff);
    // The battery type follows the main settings' cell 21.
    EXPECT_EQ(w.IsItemChecked(kNicdBatteryRadio), c.nicd_battery);
    EXPECT_FALSE(w.IsItemChecked(kLipoBatteryRadio));

    // The main-only fields are blank and disabled; Write waits for a main Read.
    EXPECT_FALSE(w.IsItemEnabled(kWriteButton));
    for (int id : {kFullSpeedPulseField, kNeutralPulseField, kStopPulseField, kControlSpeedEdit,
                   kTransmitterCounterField, kOvertempCounterField, kUndervoltageCounterField,
                   kBlockedCounterField}) {
      EXPECT_EQ(w.Text(id), " ") << id;
    }
    // These controls must be both cleared and disabled, so no value of the main settings can pass
    // for one of the memory.
    for (int id : {kToleranceSmallRadio, kToleranceMediumRadio, kToleranceHighRadio,
                   kRpmControlCheck, kForwardReverseCheck}) {
      EXPECT_FALSE(w.IsItemChecked(id)) << id;
      EXPECT_FALSE(w.IsItemEnabled(id)) << id;
    }
    EXPECT_EQ(w.Text(kMaxFrequencyField), "    ");
    EXPECT_FALSE(w.IsItemEnabled(kControlSpeedEdit));
  }
}

TEST(ReadSettings, WithoutComPortShowsPortQuestionAndTouchesNothing) {
  for (const char* port : {"0378", "COM9"}) {
    SCOPED_TRACE(port);
    // SettingsRig sets only the controller model, so this test builds its rig directly to choose
    // the port and the adapter.
    testing::RigOptions options;
    options.model = ReadyController("type20_16mhz.json");
    options.setup_port = port;
    options.parallel_adapter = true;
    testing::Rig rig(options);
    ui::HeadlessWindow& w = rig.OpenMainWindow();
    ASSERT_TRUE(w.Click(kReadButton));
    EXPECT_EQ(Boxes(rig.desktop()), (std::vector<Box>{{"ERROR!", "  PORT ?", 0}}));
    // The port question comes before any traffic: not a single byte may reach the controller.
    EXPECT_TRUE(rig.controller().bytes_received().empty());
    // The status text is still empty here, whereas a refusal by the controller's cells leaves
    // spaces in it.
    EXPECT_EQ(w.Text(kStatusField), "");
    EXPECT_FALSE(w.IsItemEnabled(kStatusField));
    EXPECT_EQ(rig.app().state().form.version_word, settings::kVersionWordAtStart);
  }
}

// One refused read: the command that starts it, the message, and how far the read got. The last
// entry of the wire list is the cell that decided the refusal.
struct RefusalCase {
  const char* file;
  int command;
  const char* text;
  Cells wire;
  // Stays at its start value when cell 12 already ends the read. It is 0xFFFF for a refused
  // controller, even where the version field shows text as for type40.json, and keeps the real
  // word when only the memory is refused.
  int version_word;
  const char* version_field;
};

TEST(ReadSettings, RefusedControllersShowWhyThroughReportFailure) {
  const RefusalCase cases[] = {
      {"refused_not_set_up.json",
       kReadButton,
       "Available after setup with RC!",
       {12},
       settings::kVersionWordAtStart,
       ""},
      {"refused_version_erased.json",
       kReadButton,
       "Available after setup with RC!",
       {12, 15, 32, 33},
       0xFFFF,
       ""},
      {"type40.json",
       kReadButton,
       "PC-Program not suitable,\nPlease download the compatible software !",
       {12, 15, 32, 33, 31},
       0xFFFF,
       "V 40.01-1F"},
      {"refused_newer_program.json",
       kReadButton,
       "Please download the latest version of this software!",
       {12, 15, 32, 33, 31, 35},
       0xFFFF,
       "V 20.06-1F"},
      {"type20_version02.json",
       kReadMemory1Item,
       "Function not available with \nthis version of controller!",
       {12, 15, 32, 33, 31, 35},
       0x2002,
       "V 20.02-1F"},
      {"type20_16mhz.json",
       kReadMemory1Item,
       "Modellspeicher1 leer!",
       {12, 15, 32, 33, 31, 35, 41},
       0x2006,
       "V 20.06-1F"},
      {"type20_16mhz.json",
       kReadMemory2Item,
       "Modellspeicher2 leer!",
       {12, 15, 32, 33, 31, 35, 51},
       0x2006,
       "V 20.06-1F"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.command));
    SettingsRig s(c.file);
    ui::HeadlessWindow& w = s.main();
    // The main read starts from a button and the memory reads from the menu, so the case's command
    // decides how it is triggered.
    if (c.command == kReadButton) {
      ASSERT_TRUE(w.Click(c.command));
    } else {
      ASSERT_TRUE(w.ChooseMenu(c.command));
    }
    EXPECT_EQ(ReadCells(s.controller()), c.wire);
    EXPECT_EQ(Boxes(s.rig.desktop()), (std::vector<Box>{{"Error", c.text, kMainOwner}}));
    EXPECT_EQ(Beeps(s.rig.desktop()), 0);
    EXPECT_EQ(s.form().version_word, c.version_word);
    EXPECT_EQ(w.Text(kVersionField), c.version_field);
    // Blank means one or more spaces here; an empty string would fail.
    EXPECT_TRUE(testing::IsBlank(w.Text(kStatusField)));
    EXPECT_FALSE(w.IsItemEnabled(kStatusField));
    EXPECT_FALSE(w.IsItemEnabled(kWriteButton));
    // A refused memory read has already blanked the main-only fields, so the form does not go back
    // to its earlier state.
    if (c.command != kReadButton) {
      EXPECT_EQ(w.Text(kControlSpeedEdit), " ");
    }
  }
}

TEST(ReadSettings, SoftwareVersion32IsAcceptedAnd33Refused) {
  sim::ControllerModel model = ReadyController("type20_16mhz.json");
  // Cell 35 is the last one checked before the settings are read. With 32 the read goes on and the
  // version word stays 0x2006, where a refusal would leave 0xFFFF.
  model.cells[35] = 32;
  SettingsRig s(model);
  ASSERT_TRUE(s.main().Click(kReadButton));
  EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
  EXPECT_EQ(s.form().version_word, 0x2006);
}

TEST(ReadSettings, ControllerType21WithVersion0HasModelMemories) {
  sim::ControllerModel model = ReadyController("type21_memories.json");
  // The word becomes 0x2100, whose low twelve bits are 0x100 and thus above the limit of 3.
  // Comparing the version byte alone would refuse this controller.
  model.cells[33] = 0;
  SettingsRig s(model);
  ASSERT_TRUE(s.main().ChooseMenu(kReadMemory1Item));
  EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
  EXPECT_EQ(s.main().Text(kStatusField), "OK");
}

// Puts unusual values into three cells of a controller that otherwise reads normally, and expects
// a completed read with fallbacks in the form, not a refusal.
TEST(ReadSettings, DecodingEdgeCases) {
  sim::ControllerModel model = ReadyController("type20_8mhz.json");
  model.cells[18] = 3;   // no timing code: shows " 7,5°"
  model.cells[16] = 10;  // 7.8 kHz only at 16 MHz: neither at 8 MHz
  model.cells[22] = 1;   // "ignore" forces the automatic threshold
  SettingsRig s(model);
  ui::HeadlessWindow& w = s.main();
  ASSERT_TRUE(w.Click(kReadButton));
  EXPECT_EQ(w.Text(kTimingCombo), " 7,5\u00B0");
  EXPECT_FALSE(w.IsItemChecked(kChop78Radio));
  EXPECT_FALSE(w.IsItemChecked(kChop156Radio));
  EXPECT_TRUE(w.IsItemChecked(kIgnoreRadio));
  // Cell 21 still holds the fixed threshold 125, so the form's value deliberately differs from the
  // controller's here.
  EXPECT_EQ(s.form().cutoff_threshold, 255);
  for (int id : {kNicdThresholdCheck, kLipoThresholdCheck, kFixedVoltageEdit}) {
    EXPECT_FALSE(w.IsItemEnabled(id)) << id;
    EXPECT_FALSE(w.IsItemChecked(id)) << id;
  }
  EXPECT_EQ(w.Text(kFixedVoltageEdit), " ");
}

// The voltage text depends on the state of the form when the read starts, not only on the cells.
// The same cells therefore give a blank field on the first read and "7.0" on the second.
TEST(ReadSettings, IgnoreBeforeTheReadHidesTheFixedVoltageUntilTheNextRead) {
  sim::ControllerModel model = ReadyController("type20_8mhz.json");
  model.cells[22] = 2;  // reduce power, fixed 7.0 V
  SettingsRig s(model);
  ui::HeadlessWindow& w = s.main();
  // Checking Ignore before the read is what sets up the case; without this click the first read
  // would show the voltage.
  ASSERT_TRUE(w.Click(kIgnoreRadio));
  ASSERT_TRUE(w.Click(kReadButton));
  EXPECT_TRUE(w.IsItemChecked(kReducePowerRadio));
  EXPECT_EQ(w.Text(kFixedVoltageEdit), " ");
  EXPECT_TRUE(w.IsItemEnabled(kFixedVoltageEdit));
  // Only the text is missing: the threshold itself was taken over, so the form's state and the
  // blank field differ until the next read.
  EXPECT_EQ(s.form().cutoff_threshold, 125);
  // Now the form starts with reduce power checked, left by the first read, and the voltage
  // appears.
  ASSERT_TRUE(w.Click(kReadButton));
  EXPECT_EQ(w.Text(kFixedVoltageEdit), "7.0");
}

// The check box, the stored word and the frequency text are updated separately; cell 11 decides
// only about the text.
TEST(ReadSettings, RpmControlWithoutMarkerKeepsTheFrequencyText) {
  sim::ControllerModel model = ReadyController("type21.json");
  SettingsRig s(model);
  ui::HeadlessWindow& w = s.main();
  ASSERT_TRUE(w.Click(kReadButton));
  EXPECT_EQ(w.Text(kMaxFrequencyField), " 158");
  // Changing the live model between the reads works because the second read fetches the cells
  // again.
  s.controller().model().cells[11] = 0;
  // Cell 27 holds 3, so the word becomes 3 * 256 + 0 = 768.
  s.controller().model().cells[28] = 0;  // word 768: would show 210
  ASSERT_TRUE(w.Click(kReadButton));
  EXPECT_TRUE(w.IsItemChecked(kRpmControlCheck));
  // The old text must stay, although the word behind it has changed.
  EXPECT_EQ(w.Text(kMaxFrequencyField), " 158");
  EXPECT_EQ(s.form().rpm_control_value, 768);
}

TEST(ReadSettings, NoConnectionLeavesTheFormAsPrepared) {
  sim::ControllerModel model = ReadyController("type20_16mhz.json");
  SettingsRig s(model);
  // Holds the data line at 0, so the connection fails before the first cell can be read.
  s.controller().faults().data_stuck_at = 0;
  ui::HeadlessWindow& w = s.main();
  ASSERT_TRUE(w.Click(kReadButton));
  EXPECT_EQ(Boxes(s.rig.desktop()), (std::vector<Box>{{"ERROR!", "no connection!", 0}}));
  EXPECT_TRUE(ReadCells(s.controller()).empty());
  // With no cell read, the version word keeps its start value and not the 0xFFFF of a refused
  // controller.
  EXPECT_EQ(s.form().version_word, settings::kVersionWordAtStart);
  EXPECT_FALSE(w.IsItemEnabled(kWriteButton));
}

}  // namespace
}  // namespace orv
