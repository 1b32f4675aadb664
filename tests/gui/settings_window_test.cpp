// The settings form of the real main window driven by mouse and keyboard,
// against an emulated ready controller: Read fills the widgets, edits made
// by the user arrive in the controller's cells in order, and the form's
// interlocks answer clicks.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include "gui_test_support.h"
#include "ready_controller_rig.h"
#include "resources/control_ids.h"

namespace orv::gui {

using testing::BoxWatcher;
using testing::Click;
using testing::PickComboItem;
using testing::ReadyControllerRig;
using testing::Text;
using testing::Traffic;
using testing::TypeInto;
using testing::Widget;
using namespace orv::res;

namespace {

// 16 MHz, 15.6 kHz, reduce power at 0.8 V/cell, no brake, no RPM control.
constexpr const char* kController = "type20_16mhz.json";

// QAbstractButton covers check boxes and radio buttons alike; an id of another kind ends the
// program in Widget().
bool Checked(const QtWindow& window, int id) {
  return Widget<QAbstractButton>(window, id)->isChecked();
}
// Asks for the state relative to the window: a disabled parent in between counts, but the window
// itself being disabled, as by a modal dialog, does not.
bool Enabled(const QtWindow& window, int id) {
  return window.control(id)->isEnabledTo(&window);
}

using Lines = std::vector<std::string>;

}  // namespace

// Each slot, and each data row of the last one, opens a fresh rig, so the tests may change cells
// and form freely and run in any order.
class SettingsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void readClickFillsTheFormFromTheController() {
    ReadyControllerRig rig(kController);
    QtWindow& w = rig.Open();
    // Write is locked until a Read has filled the form; the enabled list further down shows it
    // released.
    QVERIFY(!Enabled(w, kWriteButton));
    Click(w, kReadButton);

    // The whole sequence is compared, so order and repeats count: cell 21 is read twice, and both
    // reads belong in the list.
    const Lines reads = {"R12", "R15", "R32", "R33", "R31", "R35", "R30", "R9",  "R8",  "R7",
                         "R6",  "R5",  "R4",  "R21", "R10", "R18", "R16", "R27", "R28", "R21",
                         "R22", "R20", "R14", "R19", "R26", "R23", "R24", "R25", "R34"};
    QCOMPARE(Traffic(rig.controller()), reads);
    QCOMPARE(Text(w, kVersionField), QString("V 20.06-1F"));
    QCOMPARE(Text(w, kFullSpeedPulseField), QString("1.90"));
    QCOMPARE(Text(w, kNeutralPulseField), QString("1.50"));
    QCOMPARE(Text(w, kStopPulseField), QString("1.10"));
    QCOMPARE(Text(w, kTimingCombo), QString("15,0\u00B0"));
    QCOMPARE(Widget<QComboBox>(w, kTimingCombo)->currentIndex(), 2);
    QCOMPARE(Text(w, kBrakeCombo), QString(" off"));
    QCOMPARE(Text(w, kControlSpeedEdit), QString(" 10"));
    QCOMPARE(Text(w, kStartupPowerEdit), QString(" 20"));
    // With RPM control off the field holds blanks and not a number; the exact count of blanks is
    // part of the comparison.
    QCOMPARE(Text(w, kMaxFrequencyField), QString("    "));
    QCOMPARE(Text(w, kFixedVoltageEdit), QString(" "));

    // Check marks (OptionByte 0x99; overtemperature cell 3; tolerance 2).
    const std::pair<int, bool> marks[] = {
        {kFreeWheelingCheck, true},    {kForwardReverseCheck, false}, {kRpmLimitCheck, true},
        {kBlockedMotorCheck, true},    {kOvertempCheck, true},        {kRpmControlCheck, false},
        {kChop78Radio, false},         {kChop156Radio, true},         {kIgnoreRadio, false},
        {kReducePowerRadio, true},     {kSwitchOffRadio, false},      {kNicdThresholdCheck, true},
        {kLipoThresholdCheck, false},  {kNicdBatteryRadio, true},     {kLipoBatteryRadio, false},
        {kToleranceSmallRadio, false}, {kToleranceMediumRadio, true}, {kToleranceHighRadio, false},
    };
    // The message carries the control id, since a failure inside the loop would otherwise not tell
    // which mark was wrong.
    for (auto [id, checked] : marks)
      QVERIFY2(Checked(w, id) == checked, qPrintable(QString::number(id)));
    for (int id : {kChop156Radio, kFreeWheelingCheck, kForwardReverseCheck, kBlockedMotorCheck,
                   kRpmControlCheck, kNicdThresholdCheck, kLipoThresholdCheck, kControlSpeedEdit,
                   kWriteButton}) {
      QVERIFY2(Enabled(w, id), qPrintable(QString::number(id)));
    }
    // The fixed voltage is locked because the NiCd threshold mark is set; clearing that mark
    // releases it, as the next test shows. The status field is disabled although it shows "OK".
    for (int id : {kFixedVoltageEdit, kLipoCountEdit, kMaxFrequencyField, kStatusField}) {
      QVERIFY2(!Enabled(w, id), qPrintable(QString::number(id)));
    }
    QCOMPARE(Text(w, kStatusField), QString("OK"));
    // Without the screenshot directory in the environment this saves nothing and returns true, so
    // the check then passes.
    QVERIFY(testing::SaveScreenshot(w, "main-window-read"));
  }

  void userEditsArriveInTheCellsInWireOrder() {
    ReadyControllerRig rig(kController);
    QtWindow& w = rig.Open();
    // The window must be active before the edits, because setFocus() gives a widget the keyboard
    // focus only in an active window.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    Click(w, kReadButton);
    // Removes the reads, so the log can show that the edits send nothing and later holds the
    // writes alone.
    rig.controller().ClearLog();

    PickComboItem(w, kTimingCombo, 4);
    QCOMPARE(Text(w, kTimingCombo), QString("30,0\u00B0"));
    PickComboItem(w, kBrakeCombo, 3);
    QCOMPARE(Text(w, kBrakeCombo), QString("soft"));
    Click(w, kChop78Radio);
    // Choosing one chopper frequency must clear the other.
    QVERIFY(Checked(w, kChop78Radio) && !Checked(w, kChop156Radio));
    Click(w, kRpmLimitCheck);        // off
    Click(w, kForwardReverseCheck);  // on
    TypeInto(w, kControlSpeedEdit, "25");
    QCOMPARE(Text(w, kControlSpeedEdit), QString("25"));
    TypeInto(w, kStartupPowerEdit, "33");
    Click(w, kToleranceHighRadio);
    QVERIFY(!Checked(w, kToleranceMediumRadio));
    Click(w, kSwitchOffRadio);
    Click(w, kNicdThresholdCheck);  // off: a fixed voltage instead
    // The order matters here: the voltage edit takes input only once the threshold mark above is
    // gone.
    QVERIFY(Enabled(w, kFixedVoltageEdit));
    TypeInto(w, kFixedVoltageEdit, "7,0");
    Click(w, kOvertempCheck);  // off
    // None of the edits has reached the controller yet; they stay in the form until Write is
    // clicked.
    QVERIFY(rig.controller().log().empty());

    {
      BoxWatcher watcher;
      Click(w, kWriteButton);
      QVERIFY(!watcher.box().seen);
    }
    // Write sends the whole set of 15 cells in a fixed order, not just the changed ones in the
    // order they were edited. The typed 25 and 33 go unchanged to cells 14 and 19, the fixed
    // voltage 7,0 becomes 125 in cell 21, and switching off is 3 in cell 22.
    const Lines expected = {"W18=16", "W11=0", "W10=213", "W17=3", "W14=25",
                            "W16=10", "W22=3", "W21=125", "W20=1", "W19=33",
                            "W26=3",  "W23=3", "W24=0",   "W25=1", "W34=0"};
    QCOMPARE(Traffic(rig.controller()), expected);
    const std::pair<int, int> cells[] = {{18, 16}, {11, 0}, {10, 0xD5}, {17, 3}, {14, 25},
                                         {16, 10}, {22, 3}, {21, 125},  {20, 1}, {19, 33},
                                         {26, 3},  {23, 3}, {24, 0},    {25, 1}, {34, 0}};
    // The log shows what was sent; this shows what the controller kept. The cast to int gives
    // QCOMPARE two operands of the same type, which it requires.
    for (auto [cell, value] : cells) QCOMPARE(int(rig.cell(cell)), value);
    QCOMPARE(Text(w, kStatusField), QString("OK"));
    QVERIFY(!Enabled(w, kStatusField));
  }

  // The program writes " 10" with its blank: typing stays digits only all the
  // same, and the program's blank may still be deleted.
  void digitsOnlyFieldsTakeNoLettersAfterARead() {
    // Worked through for the control speed: " 10" becomes " 105" after typing, then "105" once the
    // blank is deleted, and the "x" changes nothing.
    ReadyControllerRig rig(kController);
    QtWindow& w = rig.Open();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    Click(w, kReadButton);
    for (int id : {kControlSpeedEdit, kStartupPowerEdit}) {
      auto* edit = Widget<QLineEdit>(w, id);
      const QString read = edit->text();
      // The rest of the test depends on this leading blank, which is what the Delete key removes
      // below.
      QCOMPARE(read.left(1), QString(" "));
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_End);
      // Of these seven characters only the 5 may arrive. The typed blank is refused as well,
      // although the text already contains one set by the program.
      QTest::keyClicks(edit, "abc-, 5");
      QCOMPARE(edit->text(), read + "5");
      QTest::keyClick(edit, Qt::Key_Home);
      QTest::keyClick(edit, Qt::Key_Delete);
      QCOMPARE(edit->text(), read.mid(1) + "5");
      // The cursor now stands at the start of the text, so letters are tried there as well as at
      // the end.
      QTest::keyClicks(edit, "x");
      QCOMPARE(edit->text(), read.mid(1) + "5");
    }
  }

  // File menu: Save after a Read, edits by hand, Load: the form is back as
  // it was read, nothing went to the controller, and Write stores it.
  void settingsSavedAndLoadedThroughTheFileMenu() {
    ReadyControllerRig rig(kController);
    QtWindow& w = rig.Open();
    QStringList items;
    for (QAction* action : w.menu_bar()->actions().at(0)->menu()->actions())
      items << action->text();
    QCOMPARE(items, (QStringList{"Open Update File", "Save Settings As...", "Load Settings..."}));
    Click(w, kReadButton);
    // A copy of the cells as they were read, kept as the measure for the final Write.
    const auto cells = rig.controller().model().cells;
    rig.controller().ClearLog();

    QTemporaryDir dir;
    const QString path = dir.filePath("backup.json");
    {
      // Typed without its extension, which the chooser adds.
      testing::FileDialogWatcher chooser(dir.filePath("backup"));
      w.menu_action(kSaveSettingsItem)->trigger();
      QVERIFY(chooser.seen());
      QCOMPARE(chooser.filters(), QStringList{"*.json"});
    }
    // The settings must be saved under the name with the extension only, with no second file under
    // the name as typed.
    QVERIFY(!QFile::exists(dir.filePath("backup")));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file holds the plain number 10, without the padding blank that the edit shows after a
    // Read.
    QVERIFY(saved.readAll().contains("\"control_speed\": 10"));

    // These three edits make the form differ from the file, so that Load has something to put
    // back.
    TypeInto(w, kControlSpeedEdit, "33");
    Click(w, kChop78Radio);
    Click(w, kRpmLimitCheck);
    {
      testing::FileDialogWatcher chooser(path);
      BoxWatcher watcher;
      w.menu_action(kLoadSettingsItem)->trigger();
      QVERIFY(chooser.seen());
      // Settings files first; any other file can be picked too.
      QCOMPARE(chooser.filters(), (QStringList{"*.json", "*"}));
      QVERIFY(!watcher.box().seen);
    }
    // After a Load the edit shows "10", where a Read gives " 10".
    QCOMPARE(Text(w, kControlSpeedEdit), QString("10"));
    QVERIFY(Checked(w, kChop156Radio) && !Checked(w, kChop78Radio));
    QVERIFY(Checked(w, kRpmLimitCheck));
    // The log was cleared before saving, so this covers Save, the edits and Load together.
    QVERIFY(rig.controller().log().empty());
    {
      BoxWatcher watcher;
      Click(w, kWriteButton);
      QVERIFY(!watcher.box().seen);
    }
    // The comparison takes in all the cells, so a setting lost or altered on the way through the
    // file would show up, as would a write to an unexpected cell.
    QVERIFY(rig.controller().model().cells == cells);
  }

  // Ignore, then switch off with the threshold at 255, then a click on the
  // checked battery type: the boxes follow, and Write stores the result.
  void lowVoltageAndBatteryClicksKeepTheFormConsistent() {
    ReadyControllerRig rig(kController);
    QtWindow& w = rig.Open();
    Click(w, kReadButton);
    // 255 is the form's threshold value while the NiCd mark is set; the change of battery type
    // below turns it into 0.
    QCOMPARE(rig.form().cutoff_threshold, 255);

    Click(w, kIgnoreRadio);
    QVERIFY(Checked(w, kIgnoreRadio) && !Checked(w, kReducePowerRadio));
    // Ignore locks the threshold controls but does not clear them: the NiCd mark stays, so the
    // choice is still there when another reaction is picked.
    for (int id : {kNicdThresholdCheck, kLipoThresholdCheck, kFixedVoltageEdit}) {
      QVERIFY(!Enabled(w, id));
    }
    QVERIFY(Checked(w, kNicdThresholdCheck));

    Click(w, kSwitchOffRadio);
    QVERIFY(Checked(w, kSwitchOffRadio));
    QVERIFY(!Checked(w, kIgnoreRadio) && !Checked(w, kReducePowerRadio));
    // Both threshold boxes are released again, while the voltage edit stays locked because the
    // NiCd mark is still set.
    QVERIFY(Enabled(w, kNicdThresholdCheck) && Enabled(w, kLipoThresholdCheck));
    QVERIFY(Checked(w, kNicdThresholdCheck));
    QVERIFY(!Checked(w, kLipoThresholdCheck));
    QVERIFY(!Enabled(w, kFixedVoltageEdit));

    // Unlike an ordinary radio button, the checked battery type reacts to a click by handing over
    // to the other type. The threshold mark moves along with it, from NiCd to LiPo.
    Click(w, kNicdBatteryRadio);  // the checked one: switches to LiPo
    QVERIFY(!Checked(w, kNicdBatteryRadio));
    QVERIFY(Checked(w, kLipoBatteryRadio));
    QVERIFY(Checked(w, kLipoThresholdCheck));
    QVERIFY(!Checked(w, kNicdThresholdCheck));
    QCOMPARE(rig.form().cutoff_threshold, 0);

    rig.controller().ClearLog();
    {
      BoxWatcher watcher;
      Click(w, kWriteButton);
      QVERIFY(!watcher.box().seen);
    }
    QCOMPARE(int(rig.cell(22)), 3);  // switch off
    QCOMPARE(int(rig.cell(21)), 0);  // automatic LiPo threshold
    // As many writes as after the long list of edits in the earlier test: Write sends its full set
    // however little was changed.
    QCOMPARE(Traffic(rig.controller()).size(), 15u);
  }

  // QtTest calls this function first and then runs the test of the same name once for each row.
  // `typed` selects key presses instead of a click.
  void interlocksBeforeAnyReadAnswerReadValuesFirst_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("typed");
    QTest::newRow("7,8 kHz") << kChop78Radio << false;
    QTest::newRow("0,8V/cell") << kNicdThresholdCheck << false;
    QTest::newRow("6-10 NiCd/NiMh") << kNicdBatteryRadio << false;
    QTest::newRow("Number of LiPo's typed") << kLipoCountEdit << true;
  }
  void interlocksBeforeAnyReadAnswerReadValuesFirst() {
    QFETCH(int, id);
    QFETCH(bool, typed);
    ReadyControllerRig rig(kController);
    QtWindow& w = rig.Open();
    // Must be in place before the input below, which brings up the box.
    BoxWatcher watcher;
    if (typed) {
      auto* edit = Widget<QLineEdit>(w, id);
      edit->setFocus();
      // The digit goes straight into the edit, as a single change of its text, without the
      // select-all of TypeInto().
      QTest::keyClicks(edit, "3");
    } else {
      Click(w, id);
    }
    QVERIFY(watcher.box().seen);
    QCOMPARE(watcher.box().caption, QString("Error!"));
    QCOMPARE(watcher.box().text, QString("Read values first!"));
    // The box has no parent window, although the main window is open.
    QVERIFY(watcher.box().parent == nullptr);
    QVERIFY(rig.controller().log().empty());

    // The refusal leaves each control in a different state, so the outcome is checked case by
    // case.
    switch (id) {
      case kChop78Radio:  // checked and unchecked again: neither frequency
        QVERIFY(!Checked(w, kChop78Radio) && !Checked(w, kChop156Radio));
        break;
      case kNicdThresholdCheck:  // keeps the mark of the click, nothing else
        QVERIFY(Checked(w, kNicdThresholdCheck));
        // The mark is set but the voltage edit stays enabled; after a Read the two exclude each
        // other.
        QVERIFY(Enabled(w, kFixedVoltageEdit));
        break;
      case kNicdBatteryRadio:
        QVERIFY(!Checked(w, kNicdBatteryRadio) && !Checked(w, kLipoBatteryRadio));
        break;
      case kLipoCountEdit:
        // The digit remains visible in the edit while the form's count stays at 0, so before a
        // Read the widget and the form may differ.
        QCOMPARE(Text(w, kLipoCountEdit), QString("3"));
        QCOMPARE(rig.form().lipo_count, 0);
        break;
    }
  }
};

}  // namespace orv::gui

// Supplies main(), which creates the application object the widgets need and runs the slots of the
// class.
QTEST_MAIN(orv::gui::SettingsWindowTest)
#include "settings_window_test.moc"
