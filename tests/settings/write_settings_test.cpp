// Writing the main settings and the model memories end to end: the checks
// and their messages, the cells on the wire in order, the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "resources/control_ids.h"
#include "settings/settings_fixture.h"

namespace orv {
namespace {

using namespace orv::res;
using testing::Beeps;
using testing::Box;
using testing::Boxes;
using testing::kMainOwner;
using testing::ReadyController;
using testing::SettingsRig;
using testing::Traffic;
using testing::WrittenCells;

using Cells = std::vector<int>;
using Boxes_ = std::vector<Box>;

const Cells kMainWriteOrder = {18, 11, 10, 17, 14, 16, 22, 21, 20, 19, 26, 23, 24, 25, 34};

TEST(WriteSettings, ReadThenWriteGivesEveryCellBackUnchanged) {
  for (const char* file : {"type20_8mhz.json", "type20_16mhz.json", "type21.json"}) {
    SCOPED_TRACE(file);
    SettingsRig s(file);
    const sim::ControllerModel before = s.controller().model();
    s.ReadMainAndForget();
    ASSERT_TRUE(s.main().Click(kWriteButton));
    EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
    EXPECT_EQ(Beeps(s.rig.desktop()), 1);
    EXPECT_EQ(WrittenCells(s.controller()), kMainWriteOrder);
    EXPECT_TRUE(testing::ReadCells(s.controller()).empty());
    EXPECT_EQ(s.controller().model().cells, before.cells);
    EXPECT_EQ(s.main().Text(kStatusField), "OK");
    EXPECT_FALSE(s.main().IsItemEnabled(kStatusField));
    EXPECT_EQ(s.controller().resets(), 1);  // the Read's restart only
  }
}

TEST(WriteSettings, EditedFormArrivesInTheRightCellsInOrder) {
  SettingsRig s("type20_16mhz.json");
  s.ReadMainAndForget();
  ui::HeadlessWindow& w = s.main();
  ASSERT_TRUE(w.PickCombo(kTimingCombo, 4));  // "30,0°"
  ASSERT_TRUE(w.PickCombo(kBrakeCombo, 3));   // "soft"
  ASSERT_TRUE(w.Click(kChop78Radio));
  ASSERT_TRUE(w.Click(kRpmLimitCheck));        // off
  ASSERT_TRUE(w.Click(kForwardReverseCheck));  // on
  ASSERT_TRUE(w.Type(kControlSpeedEdit, "25"));
  ASSERT_TRUE(w.Type(kStartupPowerEdit, "33"));
  ASSERT_TRUE(w.Click(kToleranceHighRadio));
  ASSERT_TRUE(w.Click(kSwitchOffRadio));
  ASSERT_TRUE(w.Click(kNicdThresholdCheck));  // off: a fixed voltage instead
  ASSERT_TRUE(w.Type(kFixedVoltageEdit, "7,0"));
  ASSERT_TRUE(w.Click(kOvertempCheck));  // off
  ASSERT_TRUE(w.Click(kWriteButton));

  EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
  const std::vector<std::string> expected = {"W18=16", "W11=0", "W10=213", "W17=3", "W14=25",
                                             "W16=10", "W22=3", "W21=125", "W20=1", "W19=33",
                                             "W26=3",  "W23=3", "W24=0",   "W25=1", "W34=0"};
  EXPECT_EQ(Traffic(s.controller()), expected);
  const std::pair<int, int> cells[] = {{18, 16}, {10, 0xD5}, {17, 3}, {14, 25}, {16, 10},
                                       {22, 3},  {21, 125},  {20, 1}, {19, 33}, {26, 3}};
  for (auto [cell, value] : cells) EXPECT_EQ(s.controller().model().cells[cell], value) << cell;
  EXPECT_EQ(s.form().cutoff_threshold, 125);
}

TEST(WriteSettings, ModelMemoryWrittenAndReadBack) {
  SettingsRig s("type20_16mhz.json");
  s.ReadMainAndForget();
  ui::HeadlessWindow& w = s.main();
  ASSERT_TRUE(w.PickCombo(kTimingCombo, 1));  // " 7,5°"
  ASSERT_TRUE(w.PickCombo(kBrakeCombo, 1));   // "hard"
  ASSERT_TRUE(w.Type(kStartupPowerEdit, "12"));
  ASSERT_TRUE(w.Click(kForwardReverseCheck));  // main settings only: written 0
  ASSERT_TRUE(w.ChooseMenu(kWriteMemory1Item));

  EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
  const std::vector<std::string> expected = {"W43=2", "W40=217", "W42=1", "W41=9",
                                             "W47=2", "W46=255", "W45=3", "W44=12"};
  EXPECT_EQ(Traffic(s.controller()), expected);
  EXPECT_FALSE(w.IsItemEnabled(kWriteButton));
  EXPECT_EQ(w.Text(kMaxFrequencyField), "             ");
  EXPECT_EQ(w.Text(kControlSpeedEdit), " ");

  // Memory 2 may follow now that memory 1 holds settings.
  s.Forget();
  ASSERT_TRUE(w.ChooseMenu(kWriteMemory2Item));
  EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
  EXPECT_EQ(Traffic(s.controller()),
            (std::vector<std::string>{"R41", "W53=2", "W50=217", "W52=1", "W51=9", "W57=2",
                                      "W56=255", "W55=3", "W54=12"}));

  // A fresh form shows the memory as written.
  s.Forget();
  ASSERT_TRUE(w.PickCombo(kTimingCombo, 5));
  ASSERT_TRUE(w.PickCombo(kBrakeCombo, 0));
  ASSERT_TRUE(w.ChooseMenu(kReadMemory1Item));
  EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
  EXPECT_EQ(w.Text(kTimingCombo), " 7,5\u00B0");
  EXPECT_EQ(w.Text(kBrakeCombo), "hard");
  EXPECT_TRUE(w.IsItemChecked(kChop156Radio));
  EXPECT_EQ(w.Text(kStartupPowerEdit), " 12");
  EXPECT_EQ(s.form().option_byte, 0xD9);
  // Never a main-only cell.
  for (int cell : WrittenCells(s.controller())) EXPECT_TRUE(cell >= 40) << cell;
}

TEST(WriteSettings, Memory2BeforeMemory1AsksForMemory1AfterConnecting) {
  SettingsRig s("type20_16mhz.json");
  s.ReadMainAndForget();
  std::size_t commands_at_box = 0;
  s.rig.desktop().SetAnswerer([&](const ui::DesktopEvent&) {
    commands_at_box = s.controller().log().size();
    return ui::Answer::kOk;
  });
  ASSERT_TRUE(s.main().ChooseMenu(kWriteMemory2Item));
  EXPECT_EQ(Boxes(s.rig.desktop()),
            (Boxes_{{"Error", "Modellspeicher1 zuerst beschreiben!", kMainOwner}}));
  EXPECT_EQ(Traffic(s.controller()), (std::vector<std::string>{"R41"}));
  EXPECT_EQ(commands_at_box, s.controller().log().size());  // the box came after the read
  EXPECT_TRUE(testing::IsBlank(s.main().Text(kStatusField)));
  EXPECT_FALSE(s.main().IsItemEnabled(kStatusField));
}

struct RefusalCase {
  const char* name;
  const char* file;
  std::function<void(SettingsRig&)> edit;
  int command;
  Box box;
};

void Uncheck(ui::HeadlessWindow& w, int id) {
  if (w.IsItemChecked(id)) w.Click(id);
}

TEST(WriteSettings, EveryRefusalShowsItsTextAndSendsNothing) {
  auto read = [](SettingsRig& s) { s.ReadMainAndForget(); };
  auto rpm_on = [](SettingsRig& s) {
    s.ReadMainAndForget();
    s.main().Click(kRpmControlCheck);
  };
  auto rpm_brake_off = [rpm_on](SettingsRig& s) {
    rpm_on(s);
    s.main().PickCombo(kBrakeCombo, 0);
  };
  auto rpm_no_overtemp = [rpm_brake_off](SettingsRig& s) {
    rpm_brake_off(s);
    Uncheck(s.main(), kOvertempCheck);
  };
  auto refused_read = [](SettingsRig& s) {
    s.ReadMainAndForget();
    s.controller().model().cells[35] = 33;
    s.main().Click(kReadButton);  // refused: VersionWord 0xFFFF, Write still enabled
    s.Forget();
  };
  auto typed = [](int id, const char* text) {
    return [id, text](SettingsRig& s) {
      s.ReadMainAndForget();
      s.main().Type(id, text);
    };
  };
  auto type40 = [](const char* count, bool lipo_box) {
    return [count, lipo_box](SettingsRig& s) {
      s.ReadMainAndForget();
      // As the Lock Functions read of a ControllerType 0x40 would leave it.
      s.form().version_word = 0x4001;
      s.main().SetItemText(kLipoCountEdit, count);
      if (lipo_box) s.main().Click(kLipoThresholdCheck);
      s.rig.desktop().ClearTranscript();
    };
  };
  const Box kRpmBrake{"Error!", "rpm control: break not possible!", kMainOwner};
  const RefusalCase cases[] = {
      {"memories need version 3",
       "type20_version02.json",
       read,
       kWriteMemory1Item,
       {"Error", "Function not available with \nthis version of controller!", kMainOwner}},
      {"LiPo count above 5",
       "type20_16mhz.json",
       type40("7", false),
       kWriteButton,
       {"ERROR!", "number of Lipolys 2 - 5!", 0}},
      {"LiPo count 1",
       "type20_16mhz.json",
       type40("1", false),
       kWriteButton,
       {"ERROR!", "number of Lipolys 2 - 5!", 0}},
      {"LiPo count missing",
       "type20_16mhz.json",
       type40(" ", true),
       kWriteButton,
       {"ERROR!", "number of Lipolys ?", 0}},
      {"RPM control with brake", "type20_8mhz.json", rpm_on, kWriteButton, kRpmBrake},
      {"RPM control with overtemp",
       "type20_8mhz.json",
       rpm_brake_off,
       kWriteButton,
       {"Error!", "Overtemp. cutoff with RPM-controller not possible!", kMainOwner}},
      {"RPM control with switch off",
       "type20_8mhz.json",
       rpm_no_overtemp,
       kWriteButton,
       {"Error!", "Low voltage cutoff with RPM-controller not possible!", kMainOwner}},
      {"RPM control never set up",
       "type20_8mhz.json",
       [rpm_no_overtemp](SettingsRig& s) {
         rpm_no_overtemp(s);
         s.main().Click(kReducePowerRadio);
       },
       kWriteButton,
       {"Error!", "rpm control: values missing!", kMainOwner}},
      {"refused controller, brake and RPM control", "type21.json",
       [refused_read](SettingsRig& s) {
         refused_read(s);
         s.main().PickCombo(kBrakeCombo, 1);
       },
       kWriteButton, kRpmBrake},
      {"refused controller, reduce power and RPM control",
       "type21.json",
       refused_read,
       kWriteButton,
       {"Error!", "Unterspg-Abregelung bei Drehzahlregelung nicht m\u00F6glich!", kMainOwner}},
      {"0x21 below 5.7 V",
       "type21.json",
       typed(kFixedVoltageEdit, "5,0"),
       kWriteButton,
       {"Error!", "Limit: 4.5V - 10.5V!", kMainOwner}},
      {"0x20 above 10.5 V",
       "type20_8mhz.json",
       typed(kFixedVoltageEdit, "11"),
       kWriteButton,
       {"Error!", "Limit: 4.5V - 10.5V!", kMainOwner}},
      {"0x20 no voltage",
       "type20_8mhz.json",
       typed(kFixedVoltageEdit, "V"),
       kWriteButton,
       {"Error!", "Limit: 4.5V - 10.5V!", kMainOwner}},
      {"15.6 kHz at 8 MHz",
       "type20_8mhz.json",
       [](SettingsRig& s) {
         s.ReadMainAndForget();
         s.main().Command(kChop156Radio);  // the button is disabled at 8 MHz
       },
       kWriteButton,
       {"Error!", "Frequency at 8 MHz not possible!", kMainOwner}},
      {"no Read: Write",
       "type20_16mhz.json",
       [](SettingsRig&) {},
       kWriteButton,
       {"Error!", "Read values first!", 0}},
      {"no Read: memory 1",
       "type20_16mhz.json",
       [](SettingsRig&) {},
       kWriteMemory1Item,
       {"Error!", "Read values first!", 0}},
      {"control speed 0",
       "type20_16mhz.json",
       typed(kControlSpeedEdit, "0"),
       kWriteButton,
       {"Error!", "Softanlauf 1 - 50!", kMainOwner}},
      {"control speed 51",
       "type20_16mhz.json",
       typed(kControlSpeedEdit, "51"),
       kWriteButton,
       {"Error!", "Softanlauf 1 - 50!", kMainOwner}},
      {"control speed empty",
       "type20_16mhz.json",
       typed(kControlSpeedEdit, ""),
       kWriteButton,
       {"Error!", "Softanlauf 1 - 50!", kMainOwner}},
      {"timing typed",
       "type20_16mhz.json",
       [](SettingsRig& s) {
         s.ReadMainAndForget();
         s.main().TypeCombo(kTimingCombo, "10\u00B0");
       },
       kWriteButton,
       {"Error!", "Timing?", kMainOwner}},
      {"startup power 0",
       "type20_16mhz.json",
       typed(kStartupPowerEdit, "0"),
       kWriteMemory1Item,
       {"Error!", "Leistung Anlauf 1 - 50!", kMainOwner}},
      {"brake typed",
       "type20_16mhz.json",
       [](SettingsRig& s) {
         s.ReadMainAndForget();
         s.main().TypeCombo(kBrakeCombo, "strong");
       },
       kWriteButton,
       {"Error!", "EMF brake?", kMainOwner}},
      {"no chopping frequency and none read",
       "type20_16mhz.json",
       [](SettingsRig& s) {
         // As a Lock Functions read leaves it: a VersionWord, no cell of the form.
         s.form().version_word = 0x2105;
         s.main().Type(kControlSpeedEdit, "10");
         s.main().Type(kStartupPowerEdit, "10");
         s.main().PickCombo(kTimingCombo, 1);
         s.main().PickCombo(kBrakeCombo, 0);
       },
       kWriteButton,
       {"Error!", "Chopping frequency?", kMainOwner}},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsRig s(c.file);
    c.edit(s);
    s.Forget();
    const std::string status_before = s.main().Text(kStatusField);
    if (c.command == kWriteButton) {
      s.main().Command(c.command);
    } else {
      ASSERT_TRUE(s.main().ChooseMenu(c.command));
    }
    EXPECT_EQ(Boxes(s.rig.desktop()), Boxes_{c.box});
    EXPECT_TRUE(s.controller().bytes_received().empty());
    EXPECT_EQ(Beeps(s.rig.desktop()), 0);
    if (c.box.caption == "ERROR!") {
      EXPECT_EQ(s.main().Text(kStatusField), status_before);  // nothing else changes
    } else {
      EXPECT_TRUE(testing::IsBlank(s.main().Text(kStatusField)));
      EXPECT_FALSE(s.main().IsItemEnabled(kStatusField));
    }
  }
}

TEST(WriteSettings, AcceptedLimitsAndCombinations) {
  // Control speed 1 and 50.
  for (const char* speed : {"1", "50"}) {
    SettingsRig s("type20_16mhz.json");
    s.ReadMainAndForget();
    ASSERT_TRUE(s.main().Type(kControlSpeedEdit, speed));
    ASSERT_TRUE(s.main().Click(kWriteButton));
    EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
    EXPECT_EQ(s.controller().model().cells[14], std::stoi(speed));
  }
  // "reduce power" with RPM control on ControllerType 0x20 (0x21: the round trip).
  {
    SettingsRig s("type20_16mhz.json");
    s.ReadMainAndForget();
    ASSERT_TRUE(s.main().Click(kRpmControlCheck));
    ASSERT_TRUE(s.main().Click(kOvertempCheck));
    ASSERT_TRUE(s.main().Click(kWriteButton));
    EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
    EXPECT_EQ(s.controller().model().cells[11], 85);
    EXPECT_EQ(s.controller().model().cells[10], 0x99 | 0x20);
  }
  // Two and five LiPo cells on ControllerType 0x40 (as in the refusals).
  for (const char* count : {"2", "5"}) {
    SCOPED_TRACE(count);
    SettingsRig s("type20_16mhz.json");
    s.ReadMainAndForget();
    s.form().version_word = 0x4001;
    s.main().SetItemText(kLipoCountEdit, count);
    ASSERT_TRUE(s.main().Click(kWriteButton));
    EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
    EXPECT_EQ(s.form().lipo_count, std::stoi(count));
  }
  // 0x21 at 5.7 V.
  {
    SettingsRig s("type21.json");
    s.ReadMainAndForget();
    ASSERT_TRUE(s.main().Type(kFixedVoltageEdit, "5.7"));
    ASSERT_TRUE(s.main().Click(kWriteButton));
    EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
    EXPECT_EQ(s.controller().model().cells[21], 53);
  }
}

TEST(WriteSettings, ThresholdFromTheFieldOrTheAutomaticBox) {
  SettingsRig s("type20_8mhz.json");
  s.ReadMainAndForget();
  ui::HeadlessWindow& w = s.main();
  ASSERT_TRUE(w.Click(kReducePowerRadio));
  ASSERT_TRUE(w.Type(kFixedVoltageEdit, "7,0"));
  ASSERT_TRUE(w.Click(kWriteButton));
  EXPECT_EQ(s.controller().model().cells[21], 125);
  EXPECT_EQ(s.controller().model().cells[22], 2);

  ASSERT_TRUE(w.Click(kNicdThresholdCheck));
  w.SetItemText(kFixedVoltageEdit, "9,9");
  s.Forget();
  ASSERT_TRUE(w.Click(kWriteButton));
  EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
  EXPECT_EQ(s.controller().model().cells[21], 255);

  // "ignore" keeps the threshold the Read or the interlocks left.
  ASSERT_TRUE(w.Click(kIgnoreRadio));
  w.SetItemText(kFixedVoltageEdit, "5,0");
  ASSERT_TRUE(w.Click(kWriteButton));
  EXPECT_EQ(s.controller().model().cells[21], 255);
  EXPECT_EQ(s.controller().model().cells[22], 1);
}

TEST(WriteSettings, AutoTimingAndBrakeOffClearTheirBits) {
  SettingsRig s("type20_8mhz.json");
  const int timing_before = s.controller().model().cells[18];
  s.ReadMainAndForget();
  ASSERT_TRUE(s.main().PickCombo(kTimingCombo, 5));  // "auto"
  ASSERT_TRUE(s.main().PickCombo(kBrakeCombo, 0));   // " off"
  ASSERT_TRUE(s.main().Click(kWriteButton));
  EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
  // While "auto" the timing cell gets back what the Read found in it.
  EXPECT_EQ(WrittenCells(s.controller()), kMainWriteOrder);
  EXPECT_EQ(Traffic(s.controller())[0], "W18=" + std::to_string(timing_before));
  EXPECT_EQ(s.controller().model().cells[18], timing_before);
  EXPECT_EQ(s.controller().model().cells[10], 0x08);  // RPM limit only
  EXPECT_EQ(s.controller().model().cells[17], 0);
}

TEST(WriteSettings, CellsTheFormShowsNoChoiceForAreWrittenBackAsRead) {
  // A cell outside the form's choices checks no button: the Write gives the
  // controller back its own value, in the cell's place in the list.
  struct Case {
    const char* file;
    int cell;  // main settings
    int value;
    int command;
    const char* written;
  };
  const Case cases[] = {
      {"type20_8mhz.json", 18, 3, kWriteButton, "W18=3"},  // "auto": bit 0 cleared below
      {"type20_8mhz.json", 16, 10, kWriteButton, "W16=10"},
      {"type20_16mhz.json", 22, 0, kWriteButton, "W22=0"},
      {"type20_16mhz.json", 22, 7, kWriteMemory1Item, "W47=7"},
      {"type20_16mhz.json", 26, 0, kWriteButton, "W26=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    sim::ControllerModel model = ReadyController(c.file);
    model.cells[static_cast<std::size_t>(c.cell)] = static_cast<std::uint8_t>(c.value);
    if (c.cell == 18) model.cells[10] &= 0xFE;
    SettingsRig s(model);
    s.ReadMainAndForget();
    if (c.command == kWriteButton) {
      ASSERT_TRUE(s.main().Click(c.command));
    } else {
      ASSERT_TRUE(s.main().ChooseMenu(c.command));
    }
    EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
    const std::vector<std::string> traffic = Traffic(s.controller());
    EXPECT_NE(std::find(traffic.begin(), traffic.end(), c.written), traffic.end())
        << ::testing::PrintToString(traffic);
    if (c.command == kWriteButton) {
      EXPECT_EQ(WrittenCells(s.controller()), kMainWriteOrder);
      EXPECT_EQ(s.controller().model().cells, model.cells);
    }
  }
}

TEST(WriteSettings, FailedChoppingWriteKeepsTheCellsBeforeIt) {
  SettingsRig s("type20_16mhz.json");
  s.ReadMainAndForget();
  ui::HeadlessWindow& w = s.main();
  ASSERT_TRUE(w.PickCombo(kTimingCombo, 4));
  ASSERT_TRUE(w.PickCombo(kBrakeCombo, 2));
  ASSERT_TRUE(w.Click(kForwardReverseCheck));
  ASSERT_TRUE(w.Type(kControlSpeedEdit, "25"));
  ASSERT_TRUE(w.Type(kStartupPowerEdit, "44"));
  s.controller().faults().failing_write_cell = 16;
  ASSERT_TRUE(w.Click(kWriteButton));

  EXPECT_EQ(Boxes(s.rig.desktop()), (Boxes_{{"Error!", "writing error!", 0}}));
  EXPECT_EQ(Beeps(s.rig.desktop()), 0);
  EXPECT_EQ(WrittenCells(s.controller()), (Cells{18, 11, 10, 17, 14, 16}));
  const sim::ControllerModel& model = s.controller().model();
  EXPECT_EQ(model.cells[18], 16);
  EXPECT_EQ(model.cells[11], 0);
  EXPECT_EQ(model.cells[10], 0x99 | 0x04 | 0x40);
  EXPECT_EQ(model.cells[17], 2);
  EXPECT_EQ(model.cells[14], 25);
  EXPECT_EQ(model.cells[19], 20);  // not reached
  EXPECT_EQ(w.Text(kStatusField), " ");
  EXPECT_FALSE(w.IsItemEnabled(kStatusField));
}

TEST(WriteSettings, ReadRightAfterADropOutChangesNoCell) {
  // The link drops after any byte of a Write and comes back at once; the
  // Read that follows must not feed its handshake into a half-received
  // write command.
  std::uint64_t write_bytes = 0;
  {
    SettingsRig s("type20_16mhz.json");
    s.ReadMainAndForget();
    const std::uint64_t start = s.controller().bytes_total();
    ASSERT_TRUE(s.main().Click(kWriteButton));
    write_bytes = s.controller().bytes_total() - start;
  }
  ASSERT_GT(write_bytes, 0u);
  for (std::uint64_t n = 0; n < write_bytes; ++n) {
    SCOPED_TRACE(n);
    SettingsRig s("type20_16mhz.json");
    s.ReadMainAndForget();
    const sim::ControllerModel before = s.controller().model();
    s.controller().faults().silent_after_bytes = s.controller().bytes_total() + n;
    ASSERT_TRUE(s.main().Click(kWriteButton));
    EXPECT_FALSE(Boxes(s.rig.desktop()).empty());
    s.controller().faults().silent_after_bytes.reset();
    s.Forget();
    ASSERT_TRUE(s.main().Click(kReadButton));
    EXPECT_TRUE(Boxes(s.rig.desktop()).empty());
    EXPECT_TRUE(WrittenCells(s.controller()).empty());
    EXPECT_EQ(s.controller().model().cells, before.cells);
  }
}

TEST(WriteSettings, ReadBackWaitOutlastsTheEepromWrite) {
  // The read-back comes 25 ms after the value; an EEPROM slower than that
  // (as a shortened wait would be for the 8.5 ms one) reads back stale.
  sim::ControllerModel model = ReadyController("type20_16mhz.json");
  model.eeprom_write_ns = 26'000'000;
  SettingsRig s(model);
  s.ReadMainAndForget();
  ASSERT_TRUE(s.main().PickCombo(kTimingCombo, 0));
  ASSERT_TRUE(s.main().Click(kWriteButton));
  EXPECT_EQ(Boxes(s.rig.desktop()), (Boxes_{{"Error!", "writing error!", 0}}));
  EXPECT_EQ(WrittenCells(s.controller()), (Cells{18}));

  sim::ControllerModel quick = ReadyController("type20_16mhz.json");
  quick.eeprom_write_ns = 24'000'000;
  SettingsRig t(quick);
  t.ReadMainAndForget();
  ASSERT_TRUE(t.main().Click(kWriteButton));
  EXPECT_TRUE(Boxes(t.rig.desktop()).empty());
}

TEST(WriteSettings, FailedConnectionWritesNothing) {
  SettingsRig s("type20_16mhz.json");
  s.ReadMainAndForget();
  s.controller().faults().data_stuck_at = 1;
  ASSERT_TRUE(s.main().Click(kWriteButton));
  EXPECT_EQ(Boxes(s.rig.desktop()), (Boxes_{{"ERROR!", "no connection!", 0}}));
  EXPECT_TRUE(WrittenCells(s.controller()).empty());
}

}  // namespace
}  // namespace orv
