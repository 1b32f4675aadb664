/*
 * Plays the user of the RPM-Control dialog in a headless window against a simulated controller,
 * then checks the window's texts and enabled states, the cell reads and writes, and the boxes and
 * beeps on the desktop. A test builds a rig, sets controller cells or form state, and hands Run a
 * callback that clicks and types while the dialog is open. Calculate and Write depend on a
 * successful Read, which enables them. Where a test judges a single click, it clears the
 * controller log, and often the transcript, just before it, so that earlier traffic does not
 * count.
 */
#include "dialogs/rpm_control.h"

#include <gtest/gtest.h>

#include "dialogs/dialog_rig.h"
#include "resources/control_ids.h"
#include "shell/text_format.h"

namespace orv {
namespace {

using namespace orv::res;
using testing::CellTraffic;
using testing::DialogRig;
using testing::ModelWith;
using testing::ReadBytes;
using testing::Transcript;
using Lines = std::vector<std::string>;
using namespace std::string_literals;

constexpr int kType20 = 0x2005;
constexpr int kType21 = 0x2105;

sim::ControllerModel Word(int word, int p = 5, int stored_i = 3) {
  return ModelWith({{27, word >> 8}, {28, word & 0xFF}, {36, p}, {37, stored_i}});
}

// Bytes 256.. of the setup file: pole count, two NULs, gear ratio.
std::string MotorBytes(DialogRig& rig) {
  const std::string bytes = ReadBytes(rig.rig().dir().File("dediriv.cfg"));
  // substr throws when its start lies past the end, so a file that is too short gives an empty
  // string and a failed comparison instead of an exception.
  return bytes.size() > 256 ? bytes.substr(256) : std::string();
}

// The order matches the calculation after a Read: frequency, times 60 for the electrical speed,
// divided by the pole pairs for the motor speed, divided by the gear ratio for the rotor speed.
Lines Figures(const ui::HeadlessWindow& window) {
  return {window.Text(kRpmFrequencyField), window.Text(kRpmElectricalRpmField),
          window.Text(kRpmMotorRpmField), window.Text(kRpmRotorSpeedEdit)};
}

// A test has to save before it clicks Read, because Read reloads pole count and ratio from the
// stored motor data and drops what was merely typed.
void SaveMotor(ui::HeadlessWindow& window, const char* poles, const char* ratio) {
  window.Type(kRpmPolesEdit, poles);
  window.Type(kRpmGearRatioEdit, ratio);
  window.Click(kRpmSaveInputButton);
}

TEST(RpmControl, OpensWithTheMotorDataAndOnlyReadSaveAndDoneEnabled) {
  DialogRig rig;
  // A visible marker, so that the blanks expected below prove that opening the dialog cleared the
  // main window's field.
  rig.main().SetItemText(kMaxFrequencyField, "1234");
  rig.Run(kRpmSetupButton, kRpmDialogTemplate, [&](ui::HeadlessWindow& window) {
    EXPECT_EQ(rig.main().Text(kMaxFrequencyField), "   ");
    EXPECT_EQ(window.Text(kRpmPolesEdit), " 2");
    EXPECT_EQ(window.Text(kRpmGearRatioEdit), "1.00");
    // These controls need data from the controller, so they stay disabled until a Read succeeds.
    for (int id :
         {kRpmFrequencyField, kRpmElectricalRpmField, kRpmMotorRpmField, kRpmRotorSpeedEdit,
          kRpmCalculateButton, kRpmWriteButton, kRpmPValueEdit, kRpmIValueEdit}) {
      EXPECT_FALSE(window.IsItemEnabled(id)) << id;
    }
    for (int id :
         {kRpmPolesEdit, kRpmGearRatioEdit, kRpmSaveInputButton, kRpmReadButton, kRpmDoneButton}) {
      EXPECT_TRUE(window.IsItemEnabled(id)) << id;
    }
    EXPECT_TRUE(window.Click(kRpmDoneButton));
    EXPECT_EQ(window.result(), kRpmDoneButton);
  });
  // Loading the motor data wrote it back in its normal form.
  EXPECT_EQ(MotorBytes(rig),
            " 2\0\0"
            "1.00"s);
  // Opening the dialog, loading the motor data and leaving with Done must not touch a controller
  // cell.
  EXPECT_TRUE(CellTraffic(rig.controller()).empty());
}

TEST(RpmControl, ReadShowsTheFiguresOfTheStoredWord) {
  struct Case {
    const char* name;
    int version_word;
    sim::ControllerModel model;
    int rpm_control_value;
    const char* poles;
    const char* ratio;
    Lines figures;
    const char* p;  // nullptr: no P/I on this type
    const char* i;
    // An erased word (0xFFFF) sets the form's value back to 0. The other cases leave it as it was.
    int rpm_control_value_after;
  };
  // The figures are whole numbers with the remainder dropped. Type 0x21 turns word 1000 into
  // 162366 div (1000 + 22) = 158 Hz, and 158 * 60 is 9480; two poles are one pole pair, so the
  // motor speed is the same. In the geared case 171 Hz gives 10260, 7 pole pairs bring that to
  // 1465, and the ratio 2.5 to 586. The ratio may be typed with a comma.
  const Case cases[] = {
      {"0x21 word 1000",
       kType21,
       Word(1000, 8, 1),
       1000,
       "2",
       "1.00",
       {" 158", "9480", "9480", "9480"},
       " 8",
       " 5",
       1000},
      {"0x21 erased word",
       kType21,
       Word(0xFFFF, 8, 1),
       1000,
       "2",
       "1.00",
       {"   0", "   0", "   0", "   0"},
       " 5",
       " 3",
       0},
      {"0x21 no value known",
       kType21,
       Word(1000, 8, 1),
       0,
       "2",
       "1.00",
       {" 158", "9480", "9480", "9480"},
       " 5",
       " 3",
       0},
      {"0x20 word 1000 geared",
       kType20,
       Word(1000),
       1000,
       "14",
       "2,5",
       {" 171", "10260", "1465", " 586"},
       nullptr,
       nullptr,
       1000},
      {"0x20 word 0",
       kType20,
       Word(0),
       0,
       "2",
       "1",
       {"9192", "551520", "551520", "551520"},
       nullptr,
       nullptr,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogRig rig({.model = c.model, .version_word = c.version_word});
    rig.app().state().form.rpm_control_value = c.rpm_control_value;
    rig.Run(kRpmSetupButton, kRpmDialogTemplate, [&](ui::HeadlessWindow& window) {
      SaveMotor(window, c.poles, c.ratio);
      rig.controller().ClearLog();
      window.Click(kRpmReadButton);
      EXPECT_EQ(Figures(window), c.figures);
      if (c.p != nullptr) {
        EXPECT_EQ(window.Text(kRpmPValueEdit), c.p);
        EXPECT_EQ(window.Text(kRpmIValueEdit), c.i);
        EXPECT_TRUE(window.IsItemEnabled(kRpmPValueEdit));
        EXPECT_TRUE(window.IsItemEnabled(kRpmIValueEdit));
        // Cell 12 is read first because it decides whether the Read may go on. Cells 36 and 37 are
        // read even when the defaults end up on screen.
        EXPECT_EQ(CellTraffic(rig.controller()), (Lines{"R12", "R27", "R28", "R36", "R37"}));
      } else {
        EXPECT_EQ(window.Text(kRpmPValueEdit), "");
        EXPECT_FALSE(window.IsItemEnabled(kRpmPValueEdit));
        EXPECT_EQ(CellTraffic(rig.controller()), (Lines{"R12", "R27", "R28"}));
      }
      for (int id : {kRpmCalculateButton, kRpmWriteButton, kRpmRotorSpeedEdit}) {
        EXPECT_TRUE(window.IsItemEnabled(id)) << id;
      }
      // The frequency is a result and stays closed to typing after a Read; the user enters the
      // rotor speed instead.
      EXPECT_FALSE(window.IsItemEnabled(kRpmFrequencyField));
    });
    EXPECT_EQ(rig.app().state().form.rpm_control_value, c.rpm_control_value_after);
    EXPECT_EQ(Transcript(rig.desktop()), (Lines{"modal RPM-Control", "beep"}));
  }
}

TEST(RpmControl, ReadRefusesAControllerNotSetUpWithTheTransmitter) {
  // A 0 in cell 12 means that the setup with the transmitter is missing. Read stops right there:
  // cells 27 and 28 are not fetched, the figures stay blank, and Write and Calculate stay
  // disabled.
  DialogRig rig({.model = ModelWith({{12, 0x00}})});
  rig.Run(kRpmSetupButton, kRpmDialogTemplate, [&](ui::HeadlessWindow& window) {
    rig.controller().ClearLog();
    window.Click(kRpmReadButton);
    EXPECT_EQ(Figures(window), (Lines{"  ", "  ", "  ", "  "}));
    EXPECT_FALSE(window.IsItemEnabled(kRpmWriteButton));
    EXPECT_FALSE(window.IsItemEnabled(kRpmCalculateButton));
  });
  EXPECT_EQ(CellTraffic(rig.controller()), (Lines{"R12"}));
  EXPECT_EQ(Transcript(rig.desktop()),
            (Lines{"modal RPM-Control", "box ERROR!|Available after setup with RC!"}));
}

TEST(RpmControl, ReadRefusesAControllerWithoutAWordConversion) {
  // 0x4005 is 16389, low enough for the dialog to open, but type 0x40 has no word conversion. The
  // type is checked before cell 12 is read, hence the empty traffic.
  DialogRig rig({.version_word = 0x4005});
  rig.Run(kRpmSetupButton, kRpmDialogTemplate, [&](ui::HeadlessWindow& window) {
    rig.controller().ClearLog();
    window.Click(kRpmReadButton);
    EXPECT_FALSE(window.IsItemEnabled(kRpmWriteButton));
    EXPECT_FALSE(window.IsItemEnabled(kRpmCalculateButton));
  });
  EXPECT_TRUE(CellTraffic(rig.controller()).empty());
  EXPECT_EQ(Transcript(rig.desktop()),
            (Lines{"modal RPM-Control",
                   "box ERROR!|Function not available with \nthis version of controller!"}));
}

// Calculate runs the chain of Read backwards: rotor speed times ratio is the motor speed, times
// the pole pairs the electrical speed, and that divided by 60 the frequency. It uses the typed
// speed and the saved motor data and sends nothing to the controller.
TEST(RpmControl, CalculateFillsTheFiguresFromTheRotorSpeed) {
  struct Case {
    const char* poles;
    const char* ratio;
    const char* rotor_speed;
    Lines figures;  // 1212, 1215, 1219
  };
  // Second case: 1000 * 2.5 = 2500, times 7 pole pairs = 17500, div 60 = 291. Text that is not a
  // number counts as 0 and brings no message.
  const Case cases[] = {
      {"14", "1.0", "3000", {" 350", "21000", "3000"}},
      {"14", "2.5", "1000", {" 291", "17500", "2500"}},
      {"2", "1", "6000", {" 100", "6000", "6000"}},
      {"2", "1", "no number", {"   0", "   0", "   0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.poles) + " " + c.ratio + " " + c.rotor_speed);
    DialogRig rig;
    bool dialog_current = false;
    rig.Run(kRpmSetupButton, kRpmDialogTemplate, [&](ui::HeadlessWindow& window) {
      SaveMotor(window, c.poles, c.ratio);
      window.Click(kRpmReadButton);
      rig.controller().ClearLog();
      rig.desktop().ClearTranscript();
      EXPECT_TRUE(window.Type(kRpmRotorSpeedEdit, c.rotor_speed));
      EXPECT_TRUE(window.Click(kRpmCalculateButton));
      EXPECT_EQ((Lines{window.Text(kRpmFrequencyField), window.Text(kRpmElectricalRpmField),
                       window.Text(kRpmMotorRpmField)}),
                c.figures);
      EXPECT_EQ(window.Text(kRpmRotorSpeedEdit), c.rotor_speed);
      // Compared inside the callback and carried out as a bool, since the window is at hand only
      // while the dialog runs.
      dialog_current = rig.app().shell().current_window() == &window;
    });
    EXPECT_TRUE(dialog_current);
    EXPECT_TRUE(CellTraffic(rig.controller()).empty());
    EXPECT_TRUE(Transcript(rig.desktop()).empty());
    // Once the dialog has closed the link reports to the main window again.
    EXPECT_EQ(rig.app().shell().current_window(), &rig.main());
  }
}

TEST(RpmControl, WriteStoresTheWordOfTheFrequencyAndShowsWhatReadsBack) {
  struct Case {
    int version_word;
    int hz;
    int word;
    int read_back_hz;
  };
  // Dropped remainders make the frequency that reads back equal to or higher than the one asked
  // for. On type 0x21, 2666 Hz gives 162366 div 2666 = 60, minus 22 is word 38, and 162366 div (38
  // + 22) is 2706. The steps are much finer at low frequencies: 100 Hz gives word 1601 and reads
  // back as 100.
  const Case cases[] = {
      {kType20, 100, 1727, 100}, {kType20, 2666, 46, 2687}, {kType20, 2501, 50, 2531},
      {kType21, 2666, 38, 2706}, {kType21, 100, 1601, 100},
  };
  for (const Case& c : cases) {
    // Packs both inputs into one number for the failure message: version word 8197 and 100 Hz
    // print as 81970100.
    SCOPED_TRACE(c.version_word * 10000 + c.hz);
    DialogRig rig({.version_word = c.version_word});
    rig.app().state().form.rpm_control_value = 0;  // P/I show their defaults 5 and 3
    Lines figures;
    rig.Run(kRpmSetupButton, kRpmDialogTemplate, [&](ui::HeadlessWindow& window) {
      window.Click(kRpmReadButton);
      // Two poles, ratio 1: the rotor speed is 60 times the frequency.
      window.Type(kRpmRotorSpeedEdit, std::to_string(60 * c.hz));
      window.Click(kRpmCalculateButton);
      EXPECT_EQ(window.Text(kRpmFrequencyField), shell::FormatInt("%4d", c.hz));
      rig.controller().ClearLog();
      rig.desktop().ClearTranscript();
      window.Click(kRpmWriteButton);
      figures = Figures(window);
    });
    Lines traffic;
    if (c.version_word == kType21) traffic = {"W36=5", "W37=3"};
    // The high byte goes first, then both cells are read back. Word 1727 is 6 * 256 + 191, so it
    // is sent as W27=6 and W28=191. The s suffix gives the list's elements one common type,
    // without which the loop would not compile.
    for (const std::string& line : {"W27=" + std::to_string(c.word >> 8),
                                    "W28=" + std::to_string(c.word & 0xFF), "R27"s, "R28"s}) {
      traffic.push_back(line);
    }
    EXPECT_EQ(CellTraffic(rig.controller()), traffic);
    EXPECT_EQ(rig.Cell(27) * 256 + rig.Cell(28), c.word);
    const int rpm = 60 * c.read_back_hz;
    EXPECT_EQ(figures, (Lines{shell::FormatInt("%4d", c.read_back_hz), shell::FormatInt("%4d", rpm),
                              shell::FormatInt("%4d", rpm), shell::FormatInt("%4d", rpm)}));
    // The form remembers the frequency asked for, while the fields show the one that reads back:
    // 2666 against 2706 in the fourth case.
    EXPECT_EQ(rig.app().state().form.rpm_control_value, c.hz);
    EXPECT_EQ(Transcript(rig.desktop()), (Lines{"beep"}));
  }
}

TEST(RpmControl, WriteRefusesFrequenciesOutsideOneHundredTo2666Hz) {
  struct Case {
    int hz;
    const char* refusal;
  };
  // These values sit just outside the accepted range: 2666 Hz and 100 Hz are both written in the
  // test above.
  const Case cases[] = {
      {2667, "box Error!|electr. frequ. motorphase max 2500 Hz!"},
      {99, "box Error!|electr. frequ. motorphase min. 100 Hz!"},
      {0, "box Error!|electr. frequ. motorphase min. 100 Hz!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    DialogRig rig({.version_word = kType21});
    rig.Run(kRpmSetupButton, kRpmDialogTemplate, [&](ui::HeadlessWindow& window) {
      window.Click(kRpmReadButton);
      window.Type(kRpmRotorSpeedEdit, std::to_string(60 * c.hz));
      window.Click(kRpmCalculateButton);
      // A nonzero marker, to show that a refusal sets the form's value to 0 instead of leaving it
      // alone.
      rig.app().state().form.rpm_control_value = 777;
      rig.controller().ClearLog();
      rig.desktop().ClearTranscript();
      window.Click(kRpmWriteButton);
    });
    // On type 0x21 a Write begins with P and I, so empty traffic also shows that the frequency is
    // checked before them.
    EXPECT_TRUE(CellTraffic(rig.controller()).empty());
    EXPECT_EQ(Transcript(rig.desktop()), (Lines{c.refusal}));
    EXPECT_EQ(rig.app().state().form.rpm_control_value, 0);
  }
}

TEST(RpmControl, WriteChecksPAndIOnType21) {
  struct Case {
    const char* p;
    const char* i;
    const char* refusal;  // nullptr: written
    Lines traffic;
  };
  // 1000 Hz: word (162366 div 1000) - 22 = 140.
  const Lines word = {"W27=0", "W28=140", "R27", "R28"};
  auto with_word = [&word](Lines lines) {
    lines.insert(lines.end(), word.begin(), word.end());
    return lines;
  };
  const Case cases[] = {
      {"105", "3", nullptr, with_word({"W36=10", "W37=3"})},  // "%2d" takes "10"
      {"1", "5", nullptr, with_word({"W36=1", "W37=1"})},
      {"0", "3", "box Error!|P: 1 - 10 !", {}},
      {"11", "3", "box Error!|P: 1 - 10 !", {}},
      {"", "3", "box Error!|P: 1 - 10 !", {}},
      {"5", "7", "box Error!|I: 1 - 5 !", {"W36=5"}},  // P stays written
      {"5", "0", "box Error!|I: 1 - 5 !", {"W36=5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("P ") + c.p + " I " + c.i);
    DialogRig rig({.version_word = kType21});
    rig.Run(kRpmSetupButton, kRpmDialogTemplate, [&](ui::HeadlessWindow& window) {
      window.Click(kRpmReadButton);
      window.Type(kRpmRotorSpeedEdit, "60000");
      window.Click(kRpmCalculateButton);
      EXPECT_TRUE(window.Type(kRpmPValueEdit, c.p));
      EXPECT_TRUE(window.Type(kRpmIValueEdit, c.i));
      rig.controller().ClearLog();
      rig.desktop().ClearTranscript();
      window.Click(kRpmWriteButton);
    });
    EXPECT_EQ(CellTraffic(rig.controller()), c.traffic);
    EXPECT_EQ(Transcript(rig.desktop()), c.refusal == nullptr ? Lines{"beep"} : Lines{c.refusal});
  }
}

TEST(RpmControl, FailedWriteShowsTheSecondWritingErrorAndStops) {
  struct Case {
    int failing_cell;
    Lines traffic;
  };
  // The write that fails is still in the traffic, and nothing follows it, not even the reading
  // back. Word 140 fits in one byte, which is why cell 27 gets 0.
  const Case cases[] = {
      {36, {"W36=5"}},
      {27, {"W36=5", "W37=3", "W27=0"}},
      {28, {"W36=5", "W37=3", "W27=0", "W28=140"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing_cell);
    DialogRig rig({.version_word = kType21});
    rig.app().state().form.rpm_control_value = 0;
    Lines figures;
    rig.Run(kRpmSetupButton, kRpmDialogTemplate, [&](ui::HeadlessWindow& window) {
      window.Click(kRpmReadButton);
      window.Type(kRpmRotorSpeedEdit, "60000");
      window.Click(kRpmCalculateButton);
      rig.controller().faults().failing_write_cell = c.failing_cell;
      rig.controller().ClearLog();
      rig.desktop().ClearTranscript();
      window.Click(kRpmWriteButton);
      figures = Figures(window);
    });
    EXPECT_EQ(CellTraffic(rig.controller()), c.traffic);
    EXPECT_EQ(Transcript(rig.desktop()),
              (Lines{"box Error!|writing error!", "box Error!|writing error!"}));
    EXPECT_EQ(figures[0], "1000");  // the result fields keep their values
  }
}

TEST(RpmControl, SaveInputChecksThePoleCountAndStoresTheMotorData) {
  struct Case {
    const char* poles;
    const char* ratio;
    const char* refusal;  // nullptr: stored
    std::string stored;   // bytes 256.. afterwards
    // The field keeps the typed text, comma included, as long as the ratio is usable. An unusable
    // one is replaced by 1, both here and in the file.
    const char* ratio_field;
  };
  // The s suffix keeps the NULs, where a plain literal would end at the first one. The text is
  // split after them because "\01" in one piece would be read as a single octal escape. The same
  // holds for the strings in the table.
  const std::string untouched =
      " 2\0\0"
      "1.00"s;
  // Evenness is tested before the length, so 101 is refused as odd and 100 for its three digits.
  // Text without a number is refused like 0. The ratio is stored with two decimals, so 2,5 becomes
  // 2.50 and 1.5e1 becomes 15.00, and one too large to represent counts as unusable.
  const Case cases[] = {
      {"0", "2.5", "box Error!|number of poles : not permitted!", untouched, "2.5"},
      {"7", "2.5", "box Error!|number of poles : even!", untouched, "2.5"},
      {"100", "2.5", "box Error!|number of poles: 2 digits max!", untouched, "2.5"},
      {"101", "2.5", "box Error!|number of poles : even!", untouched, "2.5"},
      {"-4", "2.5", "box Error!|number of poles : not permitted!", untouched, "2.5"},
      {"many", "2.5", "box Error!|number of poles : not permitted!", untouched, "2.5"},
      {"98", "2.5", nullptr,
       "98\0\0"
       "2.50"s,
       "2.5"},
      {"14", "2,5", nullptr,
       "14\0\0"
       "2.50"s,
       "2,5"},
      {"14", "12.5", nullptr,
       "14\0\0"
       "12.50"s,
       "12.5"},
      {"14", "0", nullptr,
       "14\0\0"
       "1.00"s,
       "   1"},
      {"14", "none", nullptr,
       "14\0\0"
       "1.00"s,
       "   1"},
      // Only decimal numbers count: no infinity, NaN or hexadecimal.
      {"14", "nan", nullptr,
       "14\0\0"
       "1.00"s,
       "   1"},
      {"14", "inf", nullptr,
       "14\0\0"
       "1.00"s,
       "   1"},
      {"14", "0x2", nullptr,
       "14\0\0"
       "1.00"s,
       "   1"},
      {"14", "223E5222", nullptr,
       "14\0\0"
       "1.00"s,
       "   1"},
      {"14", "1.5e1", nullptr,
       "14\0\0"
       "15.00"s,
       "1.5e1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.poles) + " " + c.ratio);
    DialogRig rig;
    rig.Run(kRpmSetupButton, kRpmDialogTemplate, [&](ui::HeadlessWindow& window) {
      // Drops the entry for the dialog's opening, so that an accepted save must leave the
      // transcript empty: it neither beeps nor shows a box.
      rig.desktop().ClearTranscript();
      SaveMotor(window, c.poles, c.ratio);
      EXPECT_EQ(window.Text(kRpmGearRatioEdit), c.ratio_field);
    });
    EXPECT_EQ(Transcript(rig.desktop()), c.refusal == nullptr ? Lines{} : Lines{c.refusal});
    EXPECT_EQ(MotorBytes(rig), c.stored);
  }
}

TEST(RpmControl, ReadReplacesUnsavedMotorEdits) {
  DialogRig rig;
  rig.Run(kRpmSetupButton, kRpmDialogTemplate, [&](ui::HeadlessWindow& window) {
    SaveMotor(window, "14", "3.5");
    // Typed but not saved, so the Read below has to bring back 14 and 3.50.
    window.Type(kRpmPolesEdit, "6");
    window.Type(kRpmGearRatioEdit, "9");
    window.Click(kRpmReadButton);
    EXPECT_EQ(window.Text(kRpmPolesEdit), "14");
    EXPECT_EQ(window.Text(kRpmGearRatioEdit), "3.50");
  });
}

}  // namespace
}  // namespace orv
