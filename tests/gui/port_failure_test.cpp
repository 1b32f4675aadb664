// A port that fails, in the window: the box keeps its message exactly and
// says why under it, on the real serial backend with a device that is
// missing (never a real serial port).
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "app/application.h"
#include "gui/qt_desktop.h"
#include "gui/qt_window.h"
#include "gui_test_support.h"
#include "platform/posix_serial_ports.h"
#include "ready_controller_rig.h"
#include "resources/control_ids.h"
#include "resources/main_window.h"
#include "sim/sim_clock.h"

namespace orv::gui {

using testing::BoxWatcher;

class PortFailureTest : public QObject {
  Q_OBJECT

 private slots:
  void portChoiceShowsWhyThePortFailed() {
    QTemporaryDir dir;
    const std::string missing = QDir(dir.path()).filePath(QStringLiteral("ttyUSB0")).toStdString();
    platform::PosixSerialPorts ports({{"COM2", missing}});
    sim::VirtualClock clock;
    platform::Platform platform;
    platform.serial_ports = &ports;
    platform.ticks = &clock;
    QtDesktop desktop;
    app::AppOptions options;
    options.start_directory = dir.path().toStdString();
    app::Application application(platform, desktop, options);
    QtWindow main(resources::MainWindowTemplate(), application.main_window_procedure());
    main.Init();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    BoxWatcher watcher;
    main.Command(res::kPortCom1Item + 1);
    QVERIFY(watcher.box().seen);
    QCOMPARE(watcher.box().caption, QString("Error"));
    QCOMPARE(watcher.box().text, QString("COM-Init-Error!"));
    QVERIFY2(watcher.box().informative.contains(QString::fromStdString(missing)),
             qPrintable(watcher.box().informative));
    QVERIFY2(watcher.box().informative.contains(QStringLiteral("does not exist")),
             qPrintable(watcher.box().informative));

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
