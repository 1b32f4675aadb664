// The main window as the Qt layer builds it from its template, with the
// real application behind it on the emulated adapter.
#include "resources/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

#include "gui/group_frame.h"
#include "gui/qt_text.h"
#include "gui_app_rig.h"
#include "resources/control_ids.h"

namespace orv::gui {

using resources::Control;
using resources::ControlKind;
using testing::AppRig;
using testing::BoxWatcher;
using namespace orv::res;

namespace {

const resources::DialogTemplate& Main() {
  return resources::MainWindowTemplate();
}

// Tells whether the Qt widget is of the class that stands for the template's kind. A kind without
// a case gives false, so a control with an id of its own and an unlisted kind fails the test until
// a case is added.
bool IsKind(QWidget* widget, ControlKind kind) {
  switch (kind) {
    case ControlKind::kEdit:
      return qobject_cast<QLineEdit*>(widget) != nullptr;
    case ControlKind::kPushButton:
      return qobject_cast<QPushButton*>(widget) != nullptr;
    case ControlKind::kCheckBox:
      return qobject_cast<QCheckBox*>(widget) != nullptr;
    case ControlKind::kRadioButton:
      return qobject_cast<QRadioButton*>(widget) != nullptr;
    case ControlKind::kComboBox:
      return qobject_cast<QComboBox*>(widget) != nullptr;
    // A QLabel alone is not enough, as text labels are QLabels too; the picture must really have
    // been loaded.
    case ControlKind::kBitmap:
      return qobject_cast<QLabel*>(widget) != nullptr &&
             !qobject_cast<QLabel*>(widget)->pixmap().isNull();
    default:
      return false;
  }
}

QStringList Items(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// Relies on the ids of COM1 to COM8 being consecutive, as do the tests that write COM3 as
// kPortCom1Item + 2. It returns every marked port, so a second mark left behind is noticed.
std::vector<int> CheckedPorts(const QtWindow& window) {
  std::vector<int> checked;
  for (int id = kPortCom1Item; id <= kPortCom8Item; ++id) {
    if (window.IsMenuItemChecked(id)) checked.push_back(id);
  }
  return checked;
}

// A key as the user presses it: an open menu takes it, else the focus.
void Press(Qt::Key key) {
  // An open popup receives the keys while the focus widget may still be the control beneath it, so
  // the popup is asked for first.
  QWidget* target = QApplication::activePopupWidget();
  if (target == nullptr) target = QApplication::focusWidget();
  if (target == nullptr) qFatal("no widget takes the key");
  QTest::keyClick(target, key);
}

}  // namespace

// Each test opens its own AppRig, so setup file, chosen port and recorded commands start afresh. A
// slot whose name ends in _data supplies the rows for the slot of the same name without that
// ending.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void hasTheTemplatesCaptionProportionsAndGroups() {
    AppRig rig;
    QtWindow& window = rig.Open();
    QCOMPARE(window.windowTitle(), QString("ORVENTA   PC-Setup  "));
    // The template's size is that of the client area; the window with its frame and menu bar is
    // larger.
    QCOMPARE(window.client()->size(), window.units().ToPixels(457, 223));
    QCOMPARE(window.font().family(), QString("DejaVu Sans"));
    QCOMPARE(window.font().pointSize(), 8);
    const QPoint screen_centre = window.screen()->availableGeometry().center();
    // manhattanLength adds both distances, so one pixel off in each direction passes and two in
    // one with one in the other does not. The slack takes up the rounding of halved sizes.
    QVERIFY((window.frameGeometry().center() - screen_centre).manhattanLength() <= 2);

    const QStringList expected_groups = {"Actual Software",
                                         "Battery Typ",
                                         "Low Voltage Protection",
                                         "Other Features",
                                         "RC Signal",
                                         "Motor Control",
                                         "RPM Control",
                                         "Signal Tolerance (receiver)",
                                         "Chopping Frequency",
                                         "Memory"};
    QStringList groups;
    // Only direct children are taken, and they come in the order of the client's child list, so
    // the comparison below checks the order of the groups as well as their titles.
    for (GroupFrame* box : window.client()->findChildren<GroupFrame*>(Qt::FindDirectChildrenOnly)) {
      groups << box->title();
      for (const Control& control : Main().controls) {
        // The template entry is found by its caption. A frame whose title matches none gets no
        // geometry check here, but the title list below catches it.
        if (control.kind == ControlKind::kGroupBox && ToQt(control.caption) == box->title()) {
          QCOMPARE(box->geometry(), window.units().ToPixels(control.rect));
        }
      }
    }
    QCOMPARE(groups, expected_groups);
    // A rectangle is converted by its edges, not by its width and height. For x 20 and width 83
    // the right edge is 20 + 83 = 103, so the width in pixels is X(103) - X(20) and may differ by
    // rounding from X(83). This way controls that share an edge in the template share it on the
    // screen.
    QCOMPARE(window.units().ToPixels({20, 9, 83, 59}),
             QRect(window.units().X(20), window.units().Y(9),
                   window.units().X(103) - window.units().X(20),
                   window.units().Y(68) - window.units().Y(9)));
  }

  void everyControlHasItsKindCaptionAndInitialState() {
    AppRig rig;
    QtWindow& window = rig.Open();
    QStringList labels;
    // Static labels have no id to look them up by, so their captions are searched for among the
    // texts of all labels.
    for (QLabel* label : window.client()->findChildren<QLabel*>()) labels << label->text();
    for (const Control& control : Main().controls) {
      if (control.kind == ControlKind::kLabel) {
        QVERIFY2(labels.contains(ToQt(control.caption)), control.caption.data());
      }
      // Controls with this id cannot be told apart through control(), so only those with an id of
      // their own go through the checks below.
      if (control.id == resources::kStatic) continue;
      QWidget* widget = window.control(control.id);
      QVERIFY2(widget != nullptr, qPrintable(QString::number(control.id)));
      QVERIFY2(IsKind(widget, control.kind), qPrintable(QString::number(control.id)));
      // Push buttons, check boxes and radio buttons share this base class, so one cast covers the
      // captions of all three.
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QCOMPARE(button->text(), ToQt(control.caption));
      }
      const bool hidden = (control.flags & resources::kHidden) != 0;
      const bool disabled = (control.flags & resources::kDisabled) != 0;
      // isVisible() is also false while the window itself is hidden, so this comparison needs a
      // window that is already shown.
      QCOMPARE(widget->isVisible(), !hidden);
      QCOMPARE(window.IsItemEnabled(control.id), !disabled);
      if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        QCOMPARE(edit->isReadOnly(), (control.flags & resources::kReadOnly) != 0);
      }
    }
    // The loop compares with the template, so a wrong flag in the template would pass it. These
    // lines state the important cases independently of it.
    QVERIFY(!window.IsItemEnabled(kWriteButton));
    QVERIFY(!window.IsItemEnabled(kStatusField));
    QVERIFY(qobject_cast<QPushButton*>(window.control(kEndButton))->isDefault());
    QCOMPARE(window.control(kLogoBitmap)->geometry(), window.units().ToPixels({353, 149, 44, 20}));
  }

  // ShowStatus pads its text with blanks; the field shows the text, as if
  // the blanks were not there.
  void statusFieldShowsTheStartOfItsText() {
    AppRig rig;
    QtWindow& window = rig.Open();
    auto* field = qobject_cast<QLineEdit*>(window.control(kStatusField));
    // The field starts disabled. It is enabled before the reference picture is taken, so that the
    // two pictures do not differ by the look of a disabled field.
    window.EnableItem(kStatusField, true);
    window.SetItemText(kStatusField, "connecting....");
    // The reference: the same text without the trailing blanks.
    const QImage bare = field->grab().toImage();
    QVERIFY(bare != QImage(bare.size(), bare.format()));

    shell::Shell& shell = rig.app().shell();
    // The shell is told the window and the text first; ShowStatus then puts the text into that
    // window's field.
    shell.SetCurrentWindow(&window);
    shell.SetStatusText("connecting....");
    shell.ShowStatus();
    QCOMPARE(field->text(), QString("connecting....") + QString(80, ' '));
    // QLineEdit leaves the cursor at the end of a newly set text and scrolls to it. With 14
    // characters and 80 blanks the field could then show nothing but blanks, which the text
    // comparison above would not notice.
    QCOMPARE(field->grab().toImage(), bare);
  }

  void combosAreFilledInSortedOrderWithNothingSelected() {
    AppRig rig;
    QtWindow& window = rig.Open();
    auto* timing = qobject_cast<QComboBox*>(window.control(kTimingCombo));
    auto* brake = qobject_cast<QComboBox*>(window.control(kBrakeCombo));
    // The leading blanks matter for the order: a blank sorts before digits and letters, so " 7,5"
    // comes before "15,0" and " off" before "hard".
    QCOMPARE(Items(timing), (QStringList{" 0\u00B0", " 7,5\u00B0", "15,0\u00B0", "22,5\u00B0",
                                         "30,0\u00B0", "auto"}));
    QCOMPARE(Items(brake), (QStringList{" off", "hard", "medium", "soft"}));
    QVERIFY(timing->isEditable() && brake->isEditable());
    QCOMPARE(window.ComboSelection(kTimingCombo), ui::kNoSelection);
    QCOMPARE(window.ComboSelection(kBrakeCombo), ui::kNoSelection);
    // An editable combo box can hold text without a selected entry, so the text is checked as
    // well.
    QCOMPARE(window.ItemText(kBrakeCombo, 20), std::string());
  }

  void menuBarIsTheWindowsOwnWithTheTemplatesEntries() {
    AppRig rig;
    QtWindow& window = rig.Open();
    QMenuBar* bar = window.menu_bar();
    QVERIFY(bar != nullptr);
    // A native menu bar would be drawn by the platform outside the window, out of reach of the
    // mouse clicks in these tests.
    QVERIFY(!bar->isNativeMenuBar());
    QVERIFY(bar->isVisible());
    QStringList titles;
    for (QAction* action : bar->actions()) titles << action->text();
    // The last title really is empty; its menu holds the memory commands.
    QCOMPARE(titles, (QStringList{"File", "Port", "Options", "Log File", "Help", ""}));

    // "Log File" is a command on the bar itself.
    QAction* log_file = window.menu_action(kLogFileItem);
    QVERIFY(log_file != nullptr);
    QCOMPARE(log_file, bar->actions().at(3));
    QVERIFY(log_file->menu() == nullptr);
    {
      // Before any Read the Log File command refuses with a box.
      BoxWatcher watcher;
      log_file->trigger();
      QVERIFY(watcher.box().seen);
      QCOMPARE(watcher.box().text, QString("Read values first!"));
    }
    // The refused command still counts as received. That single entry is what the size check
    // further down builds on.
    QCOMPARE(rig.recorder().commands, std::vector<int>{kLogFileItem});

    QVERIFY(!window.menu_action(kServicePageItem)->isEnabled());
    QCOMPARE(window.menu_action(kServicePageItem)->text(), QString("Internet Servicepage"));
    // Triggering a disabled action does nothing in Qt, so no second command may be recorded.
    window.menu_action(kServicePageItem)->trigger();
    QCOMPARE(rig.recorder().commands.size(), 1u);

    QMenu* memory = bar->actions().at(5)->menu();
    QVERIFY(memory != nullptr);
    QStringList memory_items;
    for (QAction* action : memory->actions()) memory_items << action->text();
    // The blanks at the end of the two write entries belong to the captions.
    QCOMPARE(memory_items,
             (QStringList{"Modellspeicher 1 lesen", "Modellspeicher 2 lesen",
                          "Modellspeicher 1 schreiben ", "Modellspeicher 2 schreiben "}));
    QCOMPARE(window.menu_action(kWriteMemory2Item), memory->actions().at(3));
  }

  void emptyTitleDropDownOpensOnClickAndWithArrowKeys() {
    AppRig rig;
    QtWindow& window = rig.Open();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QMenuBar* bar = window.menu_bar();
    QAction* help = bar->actions().at(4);
    QAction* memory = bar->actions().at(5);
    const QRect item = bar->actionGeometry(memory);
    // An entry without a title could shrink to nothing and leave no spot to click.
    QVERIFY(item.width() > 0);
    QVERIFY(bar->rect().contains(item));

    QTest::mouseClick(bar, Qt::LeftButton, {}, item.center());
    // Menus open and close through the event loop, so the state is polled rather than read once.
    QTRY_VERIFY(memory->menu()->isVisible());
    memory->menu()->close();
    QTRY_VERIFY(!memory->menu()->isVisible());

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help).center());
    QTRY_VERIFY(help->menu()->isVisible());
    // Help is the left neighbour of the untitled entry, so one step to the right has to close Help
    // and open the last menu.
    QTest::keyClick(help->menu(), Qt::Key_Right);
    QTRY_VERIFY(memory->menu()->isVisible());
    QVERIFY(!help->menu()->isVisible());
    QTest::keyClick(memory->menu(), Qt::Key_Escape);
  }

  // F10 opens the first menu; Right walks the whole bar, over the "Log File"
  // command to Help and the last menu, and Left walks back; Return on
  // "Log File" runs it; Escape leaves the bar and the keys go back to the
  // window's control.
  void keyboardReachesEveryMenuOfTheBar() {
    AppRig rig;
    QtWindow& window = rig.Open();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QMenuBar* bar = window.menu_bar();
    const QList<QAction*> entries = bar->actions();
    // Remembered so that the test can tell whether the focus comes back to this very control after
    // the menu bar is left.
    QWidget* focused = window.control(kReadButton);
    focused->setFocus();

    Press(Qt::Key_F10);
    QTRY_VERIFY(entries.at(0)->menu()->isVisible());
    for (int i = 1; i < entries.size(); ++i) {
      Press(Qt::Key_Right);
      QTRY_COMPARE(bar->activeAction(), entries.at(i));
      // "Log File" has no menu, so for it only the active entry is checked.
      if (QMenu* menu = entries.at(i)->menu()) QTRY_VERIFY(menu->isVisible());
    }
    // With six entries this goes from index 4, Help, to index 3, "Log File", and stops there for
    // the Return key.
    for (int i = entries.size() - 2; i >= 3; --i) {
      Press(Qt::Key_Left);
      QTRY_COMPARE(bar->activeAction(), entries.at(i));
    }
    QCOMPARE(bar->activeAction(), window.menu_action(kLogFileItem));
    {
      BoxWatcher watcher;  // Log File before any Read
      Press(Qt::Key_Return);
      QVERIFY(watcher.box().seen);
    }
    QCOMPARE(rig.recorder().commands, std::vector<int>{kLogFileItem});
    window.activateWindow();  // after the box, as the window manager does
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), focused);

    Press(Qt::Key_F10);
    QTRY_VERIFY(entries.at(0)->menu()->isVisible());
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    // Three steps from File lead over Port and Options to "Log File". Only the end of the walk is
    // waited for.
    QTRY_COMPARE(bar->activeAction(), window.menu_action(kLogFileItem));
    Press(Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    // Escape also ends the window when it reaches it, so this shows that the menu bar took the key
    // for itself.
    QVERIFY(!window.ended());
    // Still the one command from the Return key: leaving the bar with Escape must not run the
    // active entry.
    QCOMPARE(rig.recorder().commands.size(), 1u);
  }

  void portCheckMarksFollowTheSetupFile_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<std::vector<int>>("checked");
    QTest::newRow("COM1") << "COM1" << std::vector<int>{kPortCom1Item};
    QTest::newRow("COM4") << "COM4" << std::vector<int>{kPortCom1Item + 3};
    QTest::newRow("COM8") << "COM8" << std::vector<int>{kPortCom8Item};
    QTest::newRow("COM9 selects nothing") << "COM9" << std::vector<int>{};
    // Without a reachable parallel port the setup file's "0378" becomes COM2.
    QTest::newRow("0378 without parallel port") << "0378" << std::vector<int>{kPortCom1Item + 1};
  }
  void portCheckMarksFollowTheSetupFile() {
    QFETCH(QString, port);
    QFETCH(std::vector<int>, checked);
    AppRig rig;
    QtWindow& window = rig.Open(port.toStdString());
    QCOMPARE(CheckedPorts(window), checked);
  }

  void choosingAPortWithoutAdapterReportsItOwnedByTheMainWindow() {
    AppRig rig;
    QtWindow& window = rig.Open("COM1");
    {
      BoxWatcher watcher;
      // Two above COM1 is COM3, which has no emulated adapter behind it.
      window.menu_action(kPortCom1Item + 2)->trigger();
      QVERIFY(watcher.box().seen);
      QCOMPARE(watcher.box().caption, QString("Error"));
      QCOMPARE(watcher.box().text, QString("No Adaptor found at COM3\n"));
      // This box belongs to the main window, unlike the help and about boxes, whose parent is
      // null.
      QCOMPARE(watcher.box().parent, static_cast<QWidget*>(&window));
      QCOMPARE(watcher.box().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    // The mark moves to the chosen port even though no adapter was found there.
    QCOMPARE(CheckedPorts(window), std::vector<int>{kPortCom1Item + 2});
    QVERIFY(!window.IsItemEnabled(kStatusField));

    // Back to COM1, where the adapter is: nothing to show.
    {
      BoxWatcher watcher;
      window.menu_action(kPortCom1Item)->trigger();
      QVERIFY(!watcher.box().seen);
    }
    QCOMPARE(CheckedPorts(window), std::vector<int>{kPortCom1Item});
    // Choosing the checked port again keeps its mark (only the handler sets marks).
    window.menu_action(kPortCom1Item)->trigger();
    QCOMPARE(CheckedPorts(window), std::vector<int>{kPortCom1Item});
    // Choosing the port that is already checked is passed on as a command too, hence COM1 twice.
    QCOMPARE(rig.recorder().commands,
             (std::vector<int>{kPortCom1Item + 2, kPortCom1Item, kPortCom1Item}));
  }

  // Without a viewer, or with one that fails, the user learns where the
  // guide is. (The offscreen platform has no viewer of its own.)
  void helpFileWithoutAViewerSaysWhereTheGuideIs_data() {
    QTest::addColumn<bool>("failing_launcher");
    QTest::newRow("no viewer") << false;
    QTest::newRow("a launcher that fails") << true;
  }
  void helpFileWithoutAViewerSaysWhereTheGuideIs() {
    QFETCH(bool, failing_launcher);
    AppRig rig;
    QTemporaryDir launchers;
    QString launcher;
    // Without the failing script the launcher path stays empty, which stands for having no viewer.
    if (failing_launcher) {
      launcher = launchers.filePath("xdg-open");
      QFile script(launcher);
      QVERIFY(script.open(QIODevice::WriteOnly));
      script.write("#!/bin/sh\nexit 3\n");
      // Closed before it is used, as Linux refuses to run a file that is still open for writing.
      script.close();
      // The shell has to read the script, so execute permission alone would not do.
      script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    rig.desktop().SetDocumentLauncher(launcher);
    QtWindow& window = rig.Open();
    const QString guide =
        QFileInfo(QString::fromStdString(rig.SetupFilePath())).dir().filePath("pc-setup.htm");
    QFile file(guide);
    // An empty guide is created beside the setup file, so that a missing file cannot be the reason
    // for the box.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    BoxWatcher watcher;
    window.menu_action(kHelpFileItem)->trigger();
    QVERIFY(watcher.box().seen);
    QCOMPARE(watcher.box().caption, QString("Error"));
    QVERIFY(watcher.box().parent == nullptr);
    // Only the end of the message is fixed: a colon, a new line and the absolute path. The words
    // before it may differ between the two rows.
    QVERIFY2(watcher.box().text.endsWith(":\n" + QFileInfo(guide).absoluteFilePath()),
             qPrintable(watcher.box().text));
  }

  void aboutBoxHasNoOwner() {
    AppRig rig;
    QtWindow& window = rig.Open();
    BoxWatcher watcher;
    window.menu_action(kAboutItem)->trigger();
    QVERIFY(watcher.box().seen);
    QCOMPARE(watcher.box().caption, QString("ORVENTA-PC Setup"));
    QVERIFY(watcher.box().parent == nullptr);
    QVERIFY(watcher.box().text.endsWith("Software Version:   20"));
  }

  void endSavesThePortAndClosesEscapeToo_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("End button") << false;
    QTest::newRow("Escape key") << true;
  }
  void endSavesThePortAndClosesEscapeToo() {
    QFETCH(bool, escape);
    AppRig rig;
    QtWindow& window = rig.Open("COM1");
    {
      // Choosing COM3 brings up the box about the missing adapter again. Its contents are checked
      // in another test.
      BoxWatcher watcher;
      window.menu_action(kPortCom1Item + 2)->trigger();
    }
    // Choosing a port leaves the setup file alone; the new port is written only when the window
    // ends.
    QCOMPARE(rig.SetupFile().substr(0, 4), std::string("COM1"));
    if (escape) {
      // The key goes to the window itself, not to one of its controls.
      QTest::keyClick(&window, Qt::Key_Escape);
    } else {
      QTest::mouseClick(qobject_cast<QPushButton*>(window.control(kEndButton)), Qt::LeftButton);
    }
    QVERIFY(window.ended());
    QVERIFY(!window.isVisible());
    QCOMPARE(window.end_result(), 1);
    // The choice is saved although no adapter answered on COM3. Only the first four characters are
    // compared, those of the port's name.
    QCOMPARE(rig.SetupFile().substr(0, 4), std::string("COM3"));
  }

  void closeBoxEndsThroughTheProcedure() {
    AppRig rig;
    QtWindow& window = rig.Open("COM2");
    window.close();
    QVERIFY(window.ended());
    // Closing the window arrives as the End button's command, so both ways out run the same code
    // and save the port.
    QCOMPARE(rig.recorder().commands, std::vector<int>{kEndButton});
    QCOMPARE(rig.SetupFile().substr(0, 4), std::string("COM2"));
  }
};

}  // namespace orv::gui

// Supplies main() and the QApplication; the include below it brings in the moc output for the
// class declared in this .cpp file.
QTEST_MAIN(orv::gui::MainWindowTest)
#include "main_window_test.moc"
