// The Lock Functions dialog over the real main window: opened from the
// Options menu with the mouse, modal, its controls, Read and Write of the
// lock cell against the emulated controller, End.
#include <QApplication>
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
using namespace orv::res;

namespace {

using Lines = std::vector<std::string>;

// Cell 13 holds both locks with opposite senses: bit 0 clear locks the RC setup, bit 1 set locks
// the test program. So 0x02 locks both, and 3 locks the test program alone.
constexpr int kLockCell = 13;
constexpr int kVersionCell = 33;

QString Joined(const QStringList& problems) {
  return problems.join("; ");
}

}  // namespace

// The dialog is refused until the main window has done a Read, so the second test goes through
// OpenAndRead while the first skips it on purpose.
class LockDialogTest : public QObject {
  Q_OBJECT

 private:
  // The main window up and active, with the main settings read.
  static QtWindow& OpenAndRead(ReadyControllerRig& rig) {
    QtWindow& main = rig.Open();
    main.activateWindow();
    // QVERIFY leaves a function with a plain return, which a helper returning a reference cannot
    // do, hence qFatal.
    if (!QTest::qWaitForWindowActive(&main)) qFatal("main window not active");
    Click(main, kReadButton);
    // The main Read has filled the log. It is emptied here so that later comparisons hold the
    // dialog's own traffic.
    rig.controller().ClearLog();
    return main;
  }

 private slots:
  void refusedBeforeAnyRead() {
    testing::CheckRefusedBeforeAnyRead(
        "type20_16mhz.json", kLockDialogTemplate,
        [](QtWindow& main) { ChooseMenuItem(main, kLockFunctionsItem); });
  }

  void opensModalOverTheMainWindowReadsWritesAndEnds() {
    // Test program locked, RC setup locked (bit 0 clear).
    ReadyControllerRig rig("type20_16mhz.json", {{kLockCell, 0x02}});
    QtWindow& main = OpenAndRead(rig);
    // A newer firmware since the main Read: the dialog's Read shows it.
    rig.controller().model().cells[kVersionCell] = 0x07;

    // A failed check inside the script returns from the lambda only. This flag then stays false,
    // and the test fails after the menu choice as well.
    bool ended_by_end = false;
    // The script has to be in place before the menu item is chosen, because its body runs while
    // the modal dialog is up.
    ModalScript script(rig.desktop(), kLockDialogTemplate, [&](QtWindow& dialog) {
      QCOMPARE(dialog.windowTitle(), QString("Lock Functions"));
      QVERIFY(dialog.isModal());
      QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&dialog));
      QCOMPARE(dialog.parentWidget(), static_cast<QWidget*>(&main));
      QCOMPARE(dialog.client()->size(), dialog.units().ToPixels(208, 95));
      QVERIFY(dialog.menu_bar() == nullptr);

      QStringList problems =
          testing::ShownProblems(dialog, {
                                             {kLockReadButton, "Read", true},
                                             {kLockWriteButton, "Write", false},
                                             {kLockRcSetupCheck, "lock RC-setup", false},
                                             {kLockTestprogramCheck, "lock testprogram", false},
                                             {kCancelCommand, "End", true},
                                         });
      // The last list is for separate labels. It is empty because the check boxes carry their own
      // text.
      problems << testing::GroupProblems(dialog, "Options",
                                         {kLockRcSetupCheck, kLockTestprogramCheck}, {});
      problems << testing::LayoutProblems(dialog);
      QVERIFY2(problems.isEmpty(), qPrintable(Joined(problems)));

      // The main window takes no command while the dialog runs.
      Click(main, kReadButton);
      // The log was emptied in OpenAndRead, so a Read that got past the modal dialog would show up
      // here.
      QVERIFY(rig.controller().log().empty());

      Click(dialog, kLockReadButton);
      // The order counts: four other cells come before lock cell 13. R33 among them fetches the
      // version changed above.
      QCOMPARE(Traffic(rig.controller()), (Lines{"R32", "R33", "R31", "R35", "R13"}));
      problems = testing::ShownProblems(dialog,
                                        {
                                            {kLockReadButton, "Read", true},
                                            {kLockWriteButton, "Write", true},
                                            {kLockRcSetupCheck, "lock RC-setup", true, true},
                                            {kLockTestprogramCheck, "lock testprogram", true, true},
                                            {kCancelCommand, "End", true},
                                        });
      QVERIFY2(problems.isEmpty(), qPrintable(Joined(problems)));
      // The dialog's Read also updates the main window behind it: the 0x07 put into cell 33
      // appears as the 07 in the version text.
      QCOMPARE(Text(main, kVersionField), QString("V 20.07-1F"));
      QCOMPARE(Text(main, kStatusField), QString("ok"));
      QVERIFY(!main.IsItemEnabled(kStatusField));
      QVERIFY(testing::SaveScreenshot(dialog, "lock-dialog"));

      // Allow the RC setup again; the test program stays locked.
      Click(dialog, kLockRcSetupCheck);
      QVERIFY(!dialog.IsItemChecked(kLockRcSetupCheck));
      // Drops the five reads, so that the next comparison sees the write alone.
      rig.controller().ClearLog();
      {
        BoxWatcher watcher;
        Click(dialog, kLockWriteButton);
        QVERIFY(!watcher.box().seen);
      }
      // The cell held 0x02. Unchecking the RC setup sets bit 0 and bit 1 stays, which gives 3.
      QCOMPARE(Traffic(rig.controller()), (Lines{"W13=3"}));
      QCOMPARE(int(rig.cell(kLockCell)), 3);

      Click(dialog, kCancelCommand);
      ended_by_end = dialog.ended();
    });
    ChooseMenuItem(main, kLockFunctionsItem);
    QVERIFY(script.ran());
    QVERIFY(ended_by_end);
    // Back from the menu choice, no dialog may be left running, and the main window has to be idle
    // with its "ok" replaced by a blank.
    QVERIFY(rig.desktop().running().empty());
    QCOMPARE(Text(main, kStatusField), QString(" "));
    QVERIFY(!main.busy());
  }
};

}  // namespace orv::gui

// Supplies main() with a QApplication and runs the private slots in order. The class is declared
// in a .cpp file, so its moc output is included below.
QTEST_MAIN(orv::gui::LockDialogTest)
#include "lock_dialog_test.moc"
