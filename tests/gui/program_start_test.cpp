// The window program itself, started as a user starts it: on the emulator
// with --simulate COMn, which port the window selects.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace orv::gui {

namespace {

const QString kProgram = QStringLiteral(ORVENTA_BINARY_DIR "/orventa-setup");

// Runs the program to its end, with its ports.conf looked for in
// `config_home` when given; returns its standard output (and its standard
// error in *err). `without_display` also takes away every display and
// starts it in `config_home`.
QByteArray RunProgram(const QStringList& arguments, int* exit_code, QByteArray* err = nullptr,
                      const QString& config_home = QString(), bool without_display = false) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!config_home.isEmpty()) {
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_home);
  }
  if (without_display) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      environment.remove(QString::fromLatin1(name));
    }
    process.setWorkingDirectory(config_home);
  }
  process.setProcessEnvironment(environment);
  process.start(kProgram, arguments);
  if (!process.waitForFinished(30000)) qFatal("orventa-setup did not end");
  *exit_code = process.exitCode();
  if (err != nullptr) *err = process.readAllStandardError();
  return process.readAllStandardOutput();
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ProgramStartTest : public QObject {
  Q_OBJECT

 private slots:
  // The window initialises, writes the port it selected back into the setup
  // file and ends (--screenshot); nothing talks to a port on the way.
  void simulatedPortIsSelectedWithoutASetupFile_data() {
    QTest::addColumn<QByteArray>("setup_file");
    QTest::addColumn<QByteArray>("selected");
    QTest::newRow("no setup file") << QByteArray() << QByteArray("COM3");
    QTest::newRow("the user's choice") << QByteArray("COM5") << QByteArray("COM5");
  }
  void simulatedPortIsSelectedWithoutASetupFile() {
    QFETCH(QByteArray, setup_file);
    QFETCH(QByteArray, selected);
    QTemporaryDir dir;
    const QString setup_path = dir.filePath(QStringLiteral("dediriv.cfg"));
    if (!setup_file.isEmpty()) {
      QFile file(setup_path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(setup_file);
    }
    int exit_code = -1;
    RunProgram(
        {QStringLiteral("--simulate"), QStringLiteral("COM3"), QStringLiteral("--start-directory"),
         dir.path(), QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("window.png"))},
        &exit_code, nullptr, dir.path());
    QCOMPARE(exit_code, 0);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("window.png"))));
    QCOMPARE(FileBytes(setup_path), selected);
  }

  // The options of every program, read as orventa reads them: the window
  // runs on the emulated cable and clock asked for and reports the time.
  void takesTheMachineOptionsOfEveryProgram() {
    QTemporaryDir dir;
    int exit_code = -1;
    QByteArray err;
    RunProgram({QStringLiteral("--simulate"), QStringLiteral("default"),
                QStringLiteral("--simulate-adapter"), QStringLiteral("usb-serial:2"),
                QStringLiteral("--simulate-clock"), QStringLiteral("virtual"),
                QStringLiteral("--line-backend"), QStringLiteral("lean-tty"),
                QStringLiteral("--status-settle-us"), QStringLiteral("100"),
                QStringLiteral("--port-device"), QStringLiteral("COM2=/dev/null"),
                QStringLiteral("--start-directory"), dir.path(), QStringLiteral("--screenshot"),
                dir.filePath(QStringLiteral("window.png"))},
               &exit_code, &err, dir.path());
    QCOMPARE(exit_code, 0);
    QVERIFY2(err.contains("orventa-setup: emulated time "), err.constData());
    QCOMPARE(FileBytes(dir.filePath(QStringLiteral("dediriv.cfg"))), QByteArray("COM1"));
  }

  // Help needs neither a display nor a port, and reads and leaves no file.
  void everyHelpOptionPrintsWithoutADisplay() {
    for (const char* option : {"--help", "-h", "-?", "--help-all"}) {
      QTemporaryDir dir;
      int exit_code = -1;
      const QByteArray shown =
          RunProgram({QString::fromLatin1(option)}, &exit_code, nullptr, dir.path(), true);
      QVERIFY2(exit_code == 0, option);
      QVERIFY2(shown.startsWith("Usage: orventa-setup"), shown.constData());
      QVERIFY2(shown.contains("--help-all"), shown.constData());
      QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
  }

  void refusesABadOptionWithItsReason_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("COM9") << QStringList{QStringLiteral("--simulate"), QStringLiteral("COM9")}
                          << QByteArray("--simulate: COM9 is not a port from COM1 to COM8");
    QTest::newRow("backend") << QStringList{QStringLiteral("--line-backend"),
                                            QStringLiteral("fast")}
                             << QByteArray("--line-backend: expected auto, native or lean-tty");
    QTest::newRow("clock without emulator")
        << QStringList{QStringLiteral("--simulate-clock"), QStringLiteral("virtual")}
        << QByteArray("--simulate-clock needs --simulate");
    QTest::newRow("stray") << QStringList{QStringLiteral("COM3")}
                           << QByteArray("unexpected argument 'COM3'");
  }
  void refusesABadOptionWithItsReason() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    int exit_code = -1;
    QByteArray err;
    RunProgram(arguments, &exit_code, &err, dir.path());
    QCOMPARE(exit_code, 2);
    // (Qt may print notes of its own before it.)
    QVERIFY2(err.endsWith("orventa-setup: " + reason + "\n"), err.constData());
  }

  // Started from the launcher (--user-directory) the window keeps its setup
  // file in the user's own folder, made for it; from a shell, in the
  // working directory.
  void launcherStartsInTheUsersOwnFolder_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("setup_folder");
    QTest::newRow("launcher") << QStringList{QStringLiteral("--user-directory")}
                              << QStringLiteral("data/orventa");
    QTest::newRow("shell") << QStringList{} << QStringLiteral("shell");
  }
  void launcherStartsInTheUsersOwnFolder() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, setup_folder);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shell")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir.filePath(QStringLiteral("shell")));
    process.start(kProgram,
                  arguments + QStringList{QStringLiteral("--simulate"), QStringLiteral("COM3"),
                                          QStringLiteral("--screenshot"),
                                          dir.filePath(QStringLiteral("window.png"))});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(FileBytes(dir.filePath(setup_folder + QStringLiteral("/dediriv.cfg"))),
             QByteArray("COM3"));
  }

  // Without a display the program says so in one line instead of Qt's
  // abort text, which tells the user to reinstall.
  void noDisplayIsOneLineAndExitCode2_data() {
    QTest::addColumn<QString>("display");
    QTest::newRow("no display at all") << QString();
    QTest::newRow("a display nobody serves") << QStringLiteral(":4711");
  }
  void noDisplayIsOneLineAndExitCode2() {
    QFETCH(QString, display);
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      environment.remove(QString::fromLatin1(name));
    }
    if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kProgram, {QStringLiteral("--start-directory"), dir.path()});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(process.readAllStandardError(),
             QByteArray("orventa-setup needs a graphical display; the command line is orventa\n"));
  }
};

}  // namespace orv::gui

QTEST_MAIN(orv::gui::ProgramStartTest)
#include "program_start_test.moc"
