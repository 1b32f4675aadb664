// The window program itself, started as a user starts it: on the emulator
// with --simulate COMn, which port the window selects.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace orv::gui {

namespace {

const QString kProgram = QStringLiteral(ORVENTA_BINARY_DIR "/orventa-setup");

// Runs the program to its end; returns its standard output.
QByteArray RunProgram(const QStringList& arguments, int* exit_code) {
  QProcess process;
  process.start(kProgram, arguments);
  if (!process.waitForFinished(30000)) qFatal("orventa-setup did not end");
  *exit_code = process.exitCode();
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
    RunProgram({QStringLiteral("--simulate"), QStringLiteral("COM3"),
                QStringLiteral("--start-directory"), dir.path(), QStringLiteral("--screenshot"),
                dir.filePath(QStringLiteral("window.png"))},
               &exit_code);
    QCOMPARE(exit_code, 0);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("window.png"))));
    QCOMPARE(FileBytes(setup_path), selected);
  }

  void simulateNeedsAPortFromCom1ToCom8() {
    int exit_code = -1;
    RunProgram({QStringLiteral("--simulate"), QStringLiteral("COM9")}, &exit_code);
    QCOMPARE(exit_code, 2);
  }
};

}  // namespace orv::gui

QTEST_MAIN(orv::gui::ProgramStartTest)
#include "program_start_test.moc"
