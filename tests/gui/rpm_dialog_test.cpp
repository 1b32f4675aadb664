// The RPM-Control dialog over the real main window: opened with the
// "Setting Up" button, modal, its groups, instruction line and note; Read of
// the RPM word and the P/I values, Save Input, Calculate and Write against
// the emulated controller, Done.
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "dialog_checks.h"
#include "gui_test_support.h"
#include "ready_controller_rig.h"
#include "resources/control_ids.h"

namespace orv::gui {

using testing::BoxWatcher;
using testing::Click;
using testing::ModalScript;
using testing::ReadyControllerRig;
using testing::Shown;
using testing::Text;
using testing::Traffic;
using testing::TypeInto;
using testing::Widget;
using namespace orv::res;

namespace {

using Lines = std::vector<std::string>;

// Puts the collected problems into one failure message, so a single run reports them together
// instead of stopping at the first.
QString Joined(const QStringList& problems) {
  return problems.join("; ");
}

// Everything but the figures is enabled once a Read has succeeded (and P
// and I only on ControllerType 0x21).
std::vector<Shown> Controls(bool after_read) {
  // The fields and edits carry an empty text here even where they hold something, as the poles
  // edit does with " 2" at opening; their contents are compared separately through Text().
  return {{kRpmFrequencyField, "", false},
          {kRpmElectricalRpmField, "", false},
          {kRpmMotorRpmField, "", false},
          {kRpmRotorSpeedEdit, "", after_read},
          {kRpmCalculateButton, "Calculate", after_read},
          {kRpmPolesEdit, "", true},
          {kRpmGearRatioEdit, "", true},
          {kRpmSaveInputButton, "Save Input", true},
          {kRpmReadButton, "Read", true},
          {kRpmWriteButton, "Write", after_read},
          {kRpmPValueEdit, "", after_read},
          {kRpmIValueEdit, "", after_read},
          {kRpmDoneButton, "Done", true}};
}

// Hz, electrical RPM, motor RPM, rotor speed.
QStringList Figures(const QtWindow& dialog) {
  // The padding blanks are kept, so a caller has to expect " 158" and not "158".
  return {Text(dialog, kRpmFrequencyField), Text(dialog, kRpmElectricalRpmField),
          Text(dialog, kRpmMotorRpmField), Text(dialog, kRpmRotorSpeedEdit)};
}

// The order of the list is the order the labels must follow in the dialog, and each text is looked
// up as written here, quotes included.
const QStringList kInstructions = {"1. set values Motor-Gearbox", "2. click \"Read\"",
                                   "3. type in desired rotorspeed", "4. \"calculate\"",
                                   "5. \"write\""};

// The instruction steps exist and read in order, left to right or top
// to bottom.
QStringList InstructionProblems(const QtWindow& dialog) {
  // Starting from (-1, -1) lets the first label stand anywhere in the dialog. A missing step
  // leaves `last` alone, so the next label is compared with the last one found.
  QStringList problems;
  QPoint last(-1, -1);
  for (const QString& step : kInstructions) {
    const QWidget* label = testing::Label(dialog, step);
    if (label == nullptr) {
      problems << "no instruction \"" + step + '"';
      continue;
    }
    const QPoint at = label->geometry().topLeft();
    // A label must lie lower than the one before, or at the same height and further right. After
    // (10, 20), both (90, 20) and (5, 40) pass, while (5, 20) is reported.
    if (!(at.y() > last.y() || (at.y() == last.y() && at.x() > last.x()))) {
      problems << "instruction \"" + step + "\" out of order";
    }
    last = at;
  }
  return problems;
}

}  // namespace

// Each slot builds its own rig, so no controller cells, form values or log entries carry over from
// one test to the next.
class RpmDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void refusedBeforeAnyRead() {
    testing::CheckRefusedBeforeAnyRead("type21.json", kRpmDialogTemplate,
                                       [](QtWindow& main) { Click(main, kRpmSetupButton); });
  }

  // The user guide names the range of motor-phase frequencies that Write
  // stores; the dialog takes exactly that range.
  void writeTakesTheFrequenciesTheGuideStates() {
    // The guide is read from the source tree, so changing the range in its text without changing
    // the dialog, or the other way round, fails this test.
    QFile guide(ORVENTA_SOURCE_DIR "/src/resources/pc-setup.htm");
    QVERIFY(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());
    // The search starts at the section with the id "rpm", so a frequency range given earlier in
    // the guide is not picked up.
    const QRegularExpressionMatch range =
        QRegularExpression(R"((\d+) Hz to (\d+) Hz)").match(text, text.indexOf("id=\"rpm\""));
    QVERIFY(range.hasMatch());
    const int low = range.captured(1).toInt();
    const int high = range.captured(2).toInt();

    ReadyControllerRig rig("type21.json");
    QtWindow& main = rig.Open();
    // Without this Read of the main window the setup button would only answer "Read values first!"
    // and the script would never run.
    Click(main, kReadButton);
    ModalScript script(rig.desktop(), kRpmDialogTemplate, [&](QtWindow& dialog) {
      // The dialog's own Read enables the rotor speed edit, Calculate and Write, which the loop
      // needs.
      Click(dialog, kRpmReadButton);
      // 2 poles, gear ratio 1: the rotor speed 60 f + 30 calculates as f Hz.
      for (const auto& [hz, taken] : {std::pair{low - 1, false}, std::pair{low, true},
                                      std::pair{high, true}, std::pair{high + 1, false}}) {
        // The extra 30 RPM is half a hertz, which keeps the value clear of the step between two
        // whole frequencies: for 158 Hz the edit gets 9510, which is 158.5 Hz and shows as 158.
        TypeInto(dialog, kRpmRotorSpeedEdit, QString::number(60 * hz + 30));
        Click(dialog, kRpmCalculateButton);
        // Calculate shows the frequency even just outside the range; the refusal is left to Write.
        QCOMPARE(Text(dialog, kRpmFrequencyField).trimmed(), QString::number(hz));
        BoxWatcher watcher;
        Click(dialog, kRpmWriteButton);
        // A box must appear exactly when the frequency is refused. The watcher is new in each
        // round, so a box seen for low - 1 can't count for low.
        QVERIFY2(watcher.box().seen != taken, qPrintable(QString::number(hz)));
      }
      Click(dialog, kRpmDoneButton);
    });
    Click(main, kRpmSetupButton);
    // This proves only that the dialog opened, since ran() turns true before the script starts. A
    // failed check inside the script is recorded by QtTest itself.
    QVERIFY(script.ran());
  }

  void opensModalReadsCalculatesWritesAndIsDone() {
    // RPM control set up with word 1000; P 7, I stored as 6 - 4.
    ReadyControllerRig rig("type21.json", {{36, 7}, {37, 2}});
    QtWindow& main = rig.Open();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    Click(main, kReadButton);
    QCOMPARE(Text(main, kMaxFrequencyField), QString(" 158"));
    // Drops the traffic of the main window's Read, so that the first comparison in the dialog sees
    // the dialog's own reads alone.
    rig.controller().ClearLog();

    // Set by the last line of the script. A failed check leaves the script early and ModalScript
    // then ends the dialog itself, so only this flag shows that Done was reached.
    bool done = false;
    ModalScript script(rig.desktop(), kRpmDialogTemplate, [&](QtWindow& dialog) {
      QCOMPARE(dialog.windowTitle(), QString("RPM-Control"));
      QVERIFY(dialog.isModal());
      QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&dialog));
      QCOMPARE(dialog.parentWidget(), static_cast<QWidget*>(&main));
      QCOMPARE(dialog.client()->size(), dialog.units().ToPixels(438, 182));
      // Opening the dialog has blanked the field of the main window that showed " 158" a moment
      // ago.
      QCOMPARE(Text(main, kMaxFrequencyField), QString("   "));
      // The motor data of a setup file that holds none.
      QCOMPARE(Text(dialog, kRpmPolesEdit), QString(" 2"));
      QCOMPARE(Text(dialog, kRpmGearRatioEdit), QString("1.00"));
      QVERIFY(Widget<QPushButton>(dialog, kRpmReadButton)->isDefault());

      // From here the layout findings are gathered in one list and judged together below.
      QStringList problems = testing::ShownProblems(dialog, Controls(false));
      problems << testing::GroupProblems(
          dialog, "Max. Values",
          {kRpmFrequencyField, kRpmElectricalRpmField, kRpmMotorRpmField, kRpmRotorSpeedEdit,
           kRpmCalculateButton},
          {"elec. freq. motorphase, Hz", "elec. freq. motorphase, RPM", "motor-RPM ",
           "desired rotorspeed, RPM"});
      problems << testing::GroupProblems(dialog, "Motor-Gearbox",
                                         {kRpmPolesEdit, kRpmGearRatioEdit, kRpmSaveInputButton},
                                         {"number of poles", "gearbox ratio 1:"});
      problems << testing::GroupProblems(dialog, "Controller", {kRpmReadButton, kRpmWriteButton},
                                         {});
      problems << testing::GroupProblems(
          dialog, "P/I - Control", {kRpmPValueEdit, kRpmIValueEdit},
          {"P-Value (1-10)", "I-Value (1-5)", "1: soft   5(10): hard"});
      problems << InstructionProblems(dialog);
      problems << testing::LayoutProblems(dialog);
      QVERIFY2(problems.isEmpty(), qPrintable(Joined(problems)));

      Click(dialog, kRpmReadButton);
      // Cells 27 and 28 hold the RPM word, high byte first: 1000 is 3 * 256 + 232. Cells 36 and 37
      // hold P and I.
      QCOMPARE(Traffic(rig.controller()), (Lines{"R12", "R27", "R28", "R36", "R37"}));
      // 162366 div (1000 + 22) = 158 Hz; 2 poles, gear ratio 1.
      QCOMPARE(Figures(dialog), (QStringList{" 158", "9480", "9480", "9480"}));
      QCOMPARE(Text(dialog, kRpmPValueEdit), QString(" 7"));
      // Cell 37 holds 2, and 6 - 2 gives the 4 shown.
      QCOMPARE(Text(dialog, kRpmIValueEdit), QString(" 4"));
      problems = testing::ShownProblems(dialog, Controls(true));
      QVERIFY2(problems.isEmpty(), qPrintable(Joined(problems)));
      QVERIFY(testing::SaveScreenshot(dialog, "rpm-dialog"));

      // A 14-pole motor, direct drive, 3000 rotor RPM.
      rig.controller().ClearLog();
      {
        BoxWatcher watcher;
        TypeInto(dialog, kRpmPolesEdit, "14");
        Click(dialog, kRpmSaveInputButton);
        QVERIFY(!watcher.box().seen);
      }
      TypeInto(dialog, kRpmRotorSpeedEdit, "3000");
      Click(dialog, kRpmCalculateButton);
      QCOMPARE(Text(dialog, kRpmPolesEdit), QString("14"));
      // 14 poles are 7 pole pairs, so 3000 RPM at the motor make 7 * 3000 = 21000 electrical RPM,
      // and 21000 / 60 = 350 Hz.
      QCOMPARE(Figures(dialog), (QStringList{" 350", "21000", "3000", "3000"}));
      // Save Input and Calculate work on the PC side alone; nothing reaches the controller before
      // Write.
      QVERIFY(rig.controller().log().empty());

      {
        BoxWatcher watcher;
        Click(dialog, kRpmWriteButton);
        QVERIFY(!watcher.box().seen);
      }
      // Word (162366 div 350) - 22 = 441 = 0x01B9, read back as 350 Hz.
      QCOMPARE(Traffic(rig.controller()),
               (Lines{"W36=7", "W37=2", "W27=1", "W28=185", "R27", "R28"}));
      // The figures now come from the word read back: 162366 div (441 + 22) is 350 again, so the
      // rounding in both directions does not shift the value.
      QCOMPARE(Figures(dialog), (QStringList{" 350", "21000", "3000", "3000"}));
      QCOMPARE(rig.form().rpm_control_value, 350);

      Click(dialog, kRpmDoneButton);
      done = dialog.ended();
    });
    // This click returns only when the modal dialog has ended, so the script has to be set up
    // before it and the checks on its outcome come after it.
    Click(main, kRpmSetupButton);
    QVERIFY(script.ran());
    QVERIFY(done);
    QVERIFY(rig.desktop().running().empty());
  }
};

}  // namespace orv::gui

QTEST_MAIN(orv::gui::RpmDialogTest)
#include "rpm_dialog_test.moc"
