// A port that fails, in the window: the box keeps its message exactly and
// says why under it, on the real serial backend with a device that is
// missing (never a real serial port).
#include <QDir>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>

#include "app/application.h"
#include "gui/qt_desktop.h"
#include "gui/qt_window.h"
#include "gui_test_support.h"
#include "machine/machine.h"
#include "machine/program_arguments.h"
#include "ready_controller_rig.h"
#include "resources/control_ids.h"
#include "resources/main_window.h"

namespace orv::gui {

using testing::BoxWatcher;

class PortFailureTest : public QObject {
  Q_OBJECT

 private slots:
  // A COM name mapped to a device that is not there (beside the emulator on
  // COM1, so that nothing real is opened): the box says why and points to
  // the window's own way to map it anew (its Devices dialog), not to the
  // command line's option.
  void portChoiceShowsWhyThePortFailed() {
    QTemporaryDir dir;
    const std::string missing = QDir(dir.path()).filePath(QStringLiteral("ttyUSB0")).toStdString();
    std::string error;
    const std::optional<machine::ProgramArguments> arguments =
        machine::ReadProgramArguments({"--simulate", "COM1", "--port-device", "COM2=" + missing,
                                       "--start-directory", dir.path().toStdString()},
                                      {}, machine::MachineContext{}, &error);
    QVERIFY2(arguments.has_value(), error.c_str());
    const std::unique_ptr<machine::Machine> machine = machine::MakeMachine(arguments->options);
    QtDesktop desktop;
    app::Application application(machine->platform(), desktop,
                                 machine::ApplicationOptions(arguments->options));
    QtWindow main(resources::MainWindowTemplate(), application.main_window_procedure());
    main.Init();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    BoxWatcher watcher;
    main.Command(res::kPortCom1Item + 1);
    QVERIFY(watcher.box().seen);
    QCOMPARE(watcher.box().caption, QString("Error"));
    QCOMPARE(watcher.box().text, QString("COM-Init-Error!"));
    const QString why = QTextDocumentFragment::fromHtml(watcher.box().informative).toPlainText();
    for (const QString& said :
         {QString::fromStdString(missing + " does not exist"), QStringLiteral("COM2 is mapped to"),
          QStringLiteral("choose it for COM2 in Port > Devices...")}) {
      QVERIFY2(why.contains(said), qPrintable(why));
    }
    QVERIFY2(!why.contains(QStringLiteral("--port-device")), qPrintable(why));

    const QString shots = qEnvironmentVariable("ORVENTA_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
      QVERIFY(watcher.box().picture.save(QDir(shots).filePath(QStringLiteral("port-failure.png"))));
    }
  }

  // A controller that does not answer: "no connection!" says what the
  // adapter saw, under the message as a port failure does.
  void noConnectionSaysWhatTheLinkSaw() {
    testing::ReadyControllerRig rig("fault_no_answer.json");
    QtWindow& main = rig.Open();
    BoxWatcher watcher;
    testing::Click(main, res::kReadButton);
    QVERIFY(watcher.box().seen);
    QCOMPARE(watcher.box().caption, QString("ERROR!"));
    QCOMPARE(watcher.box().text, QString("no connection!"));
    for (const char* said : {"COM1", "DSR follows DTR", "stayed low"}) {
      QVERIFY2(watcher.box().informative.contains(QString::fromLatin1(said)),
               qPrintable(watcher.box().informative));
    }
  }
};

}  // namespace orv::gui

QTEST_MAIN(orv::gui::PortFailureTest)
#include "port_failure_test.moc"
