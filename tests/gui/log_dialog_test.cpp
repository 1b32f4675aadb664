// The Log File dialog over the real main window: opened from the menu bar
// with the mouse, modal, its counters in their group, Read, Reset and Write
// of the cut-off counters against the emulated controller, Done.
#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include "dialog_checks.h"
#include "gui_test_support.h"
#include "ready_controller_rig.h"
#include "resources/control_ids.h"

namespace orv::gui {

using testing::BoxWatcher;
using testing::ChooseMenuItem;
using testing::Click;
using testing::ModalScript;
using testing::ReadyControllerRig;
using testing::Shown;
using testing::Text;
using testing::Traffic;
using testing::Widget;
using namespace orv::res;

namespace {

using Lines = std::vector<std::string>;

// Each counter's label and field, as the dialog pairs them.
struct Counter {
  int field;
  // Number of the controller cell behind the field, as it appears in the traffic log (23 gives
  // "R23" and "W23=0").
  int cell;
  // Serves both as the expected text and as the key by which the label's widget is found.
  const char* label;
};
// CounterTexts follows this order, so the expected text lists below run through cells 23, 24, 25
// and 34. Reordering the rows means reordering those lists.
constexpr Counter kCounters[] = {
    {kTransmitterCounterField, 23, "transmitter failure"},
    {kOvertempCounterField, 24, "overtemperature"},
    {kUndervoltageCounterField, 25, "undervoltage"},
    {kBlockedCounterField, 34, "blocked motor"},
};

QString Joined(const QStringList& problems) {
  return problems.join("; ");
}

// The buttons, with Reset and Write enabled or not.
std::vector<Shown> Buttons(bool after_read) {
  return {{kLogReadButton, "Read", true},
          {kLogResetButton, "Reset", after_read},
          {kLogWriteButton, "Write", after_read},
          {kLogDoneButton, "Done", true}};
}

// Gives the texts exactly as shown, padding blanks included.
QStringList CounterTexts(const QtWindow& dialog) {
  QStringList texts;
  for (const Counter& counter : kCounters) texts << Text(dialog, counter.field);
  return texts;
}

}  // namespace

// The first test tries the dialog without a main Read and expects a refusal. The second does that
// Read first, then goes through the dialog's buttons in the order a user would.
class LogDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void refusedBeforeAnyRead() {
    testing::CheckRefusedBeforeAnyRead("type21.json", kLogDialogTemplate,
                                       [](QtWindow& main) { ChooseMenuItem(main, kLogFileItem); });
  }

  void opensModalReadsResetsWritesAndIsDone() {
    // Type 0x21 has the blocked-motor counter (FeatureByte bit 1).
    ReadyControllerRig rig("type21.json", {{23, 255}, {24, 1}, {25, 7}, {34, 2}});
    QtWindow& main = rig.Open();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    Click(main, kReadButton);
    // Removes the main Read's traffic, so that the dialog's Read is compared from an empty log.
    rig.controller().ClearLog();

    // Set by the script's last line. It stays false if an earlier check has left the lambda.
    bool done = false;
    ModalScript script(rig.desktop(), kLogDialogTemplate, [&](QtWindow& dialog) {
      QCOMPARE(dialog.windowTitle(), QString("Log File"));
      QVERIFY(dialog.isModal());
      QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&dialog));
      QCOMPARE(dialog.parentWidget(), static_cast<QWidget*>(&main));
      QCOMPARE(dialog.client()->size(), dialog.units().ToPixels(176, 133));

      QStringList problems = testing::ShownProblems(dialog, Buttons(false));
      // Fields and labels are gathered in the loop and handed to GroupProblems together, once
      // every counter has been seen.
      std::vector<int> fields;
      QStringList labels;
      for (const Counter& counter : kCounters) {
        fields.push_back(counter.field);
        labels << counter.label;
        auto* field = Widget<QLineEdit>(dialog, counter.field);
        // The fields only display; in this test their values change through Read and Reset, not by
        // typing.
        if (!field->isReadOnly()) problems << QString::number(counter.field) + " takes input";
        if (!field->text().isEmpty()) problems << QString::number(counter.field) + " not empty";
        // The label stands on its field's row, to its left.
        const QWidget* label_widget = testing::Label(dialog, counter.label);
        if (label_widget == nullptr) continue;  // GroupProblems names it
        const QRect label = label_widget->geometry();
        // QRect's right() and bottom() are the last pixel inside. The label must therefore end
        // before the field's first column, and its middle must lie within the field's rows: a
        // field with top 10 and height 20 covers rows 10 to 29, so a middle at 20 passes and one
        // at 30 does not.
        if (!(label.right() < field->x() && field->geometry().top() <= label.center().y() &&
              label.center().y() <= field->geometry().bottom())) {
          problems << QString(counter.label) + " not beside its field";
        }
      }
      problems << testing::GroupProblems(dialog, "Cut Off", fields, labels);
      problems << testing::LayoutProblems(dialog);
      QVERIFY2(problems.isEmpty(), qPrintable(Joined(problems)));

      Click(dialog, kLogReadButton);
      QCOMPARE(Traffic(rig.controller()), (Lines{"R23", "R24", "R25", "R34"}));
      // The four cells hold different values, so a field paired with the wrong cell would show.
      // Numbers are padded to two places: 1 becomes " 1", while 255 keeps its three digits.
      QCOMPARE(CounterTexts(dialog), (QStringList{"255", " 1", " 7", " 2"}));
      problems = testing::ShownProblems(dialog, Buttons(true));
      QVERIFY2(problems.isEmpty(), qPrintable(Joined(problems)));
      QVERIFY(testing::SaveScreenshot(dialog, "log-dialog"));

      rig.controller().ClearLog();
      Click(dialog, kLogResetButton);
      QCOMPARE(CounterTexts(dialog), (QStringList{" 0", " 0", " 0", " 0"}));
      // Reset changes the shown numbers only. The controller keeps its counters until Write sends
      // the zeros.
      QVERIFY(rig.controller().log().empty());
      {
        BoxWatcher watcher;
        Click(dialog, kLogWriteButton);
        QVERIFY(!watcher.box().seen);
      }
      // One write for each counter, in the order they were read.
      QCOMPARE(Traffic(rig.controller()), (Lines{"W23=0", "W24=0", "W25=0", "W34=0"}));
      // Looks at the emulated cells too, since the log alone shows what was sent and not what was
      // stored.
      for (const Counter& counter : kCounters) QCOMPARE(int(rig.cell(counter.cell)), 0);

      Click(dialog, kLogDoneButton);
      done = dialog.ended();
    });
    ChooseMenuItem(main, kLogFileItem);
    QVERIFY(script.ran());
    QVERIFY(done);
    // Checked after the menu choice has returned, when the dialog must be gone from the desktop's
    // list.
    QVERIFY(rig.desktop().running().empty());
    QCOMPARE(Text(main, kStatusField), QString(" "));
  }
};

}  // namespace orv::gui

// The generated main() creates the QApplication that the widgets need before the first slot runs.
QTEST_MAIN(orv::gui::LogDialogTest)
#include "log_dialog_test.moc"
