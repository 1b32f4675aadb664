// The desktop services: message boxes, the file chooser, the document viewer.
#include <QDesktopServices>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "gui/form_style.h"
#include "gui/qt_desktop.h"
#include "gui/qt_window.h"
#include "gui_test_support.h"
#include "resources/main_window.h"

namespace orv::gui {

using testing::BoxWatcher;
using testing::RecordingHandler;

// Stands in for the desktop's viewer.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public slots:
  // QDesktopServices calls this by the name "open" given to setUrlHandler, so it must stay a slot
  // taking one QUrl. Each call appends, which lets a test check that exactly one URL arrived.
  void open(const QUrl& url) { urls << url; }
};

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows for the test
// of the same name. Boxes and file dialogs block the calling test, so whatever answers them, a
// watcher or a single-shot timer, is set up before the QtDesktop call and acts from the dialog's
// own event loop.
class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void messageBoxShowsCaptionTextButtonsAndOwner_data() {
    QTest::addColumn<bool>("owned");
    QTest::addColumn<bool>("with_cancel");
    // Both enums travel through the table as int: `press` is cast back to a button for the
    // watcher, and `answer` is compared with the int value of the result.
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    QTest::newRow("owned, OK") << true << false << int(QMessageBox::Ok) << int(ui::Answer::kOk);
    QTest::newRow("no owner, OK") << false << false << int(QMessageBox::Ok) << int(ui::Answer::kOk);
    QTest::newRow("OK/Cancel, OK") << false << true << int(QMessageBox::Ok) << int(ui::Answer::kOk);
    QTest::newRow("OK/Cancel, Cancel")
        << true << true << int(QMessageBox::Cancel) << int(ui::Answer::kCancel);
  }
  void messageBoxShowsCaptionTextButtonsAndOwner() {
    QFETCH(bool, owned);
    QFETCH(bool, with_cancel);
    QFETCH(int, press);
    QFETCH(int, answer);
    RecordingHandler handler;
    QtWindow window(resources::MainWindowTemplate(), handler);
    window.show();
    QtDesktop desktop;

    // Must exist before MessageBox is called: the call returns only once a button is pressed, and
    // it is the watcher's 5 ms timer that presses it.
    BoxWatcher watcher(static_cast<QMessageBox::StandardButton>(press));
    const ui::Answer got =
        desktop.MessageBox(owned ? &window : nullptr, "No Adaptor found at <b>COM3</b>\n", "Error",
                           with_cancel ? ui::Buttons::kOkCancel : ui::Buttons::kOk);
    QVERIFY(watcher.box().seen);
    QCOMPARE(watcher.box().caption, QString("Error"));
    QCOMPARE(watcher.box().text, QString("No Adaptor found at <b>COM3</b>\n"));
    // With plain text the <b> in the message appears as typed; automatic format detection could
    // take it for markup and hide the tags.
    QCOMPARE(watcher.box().format, Qt::PlainText);
    // Without an owner the parent has to be null even though a window is on screen at the time.
    QCOMPARE(watcher.box().parent, owned ? static_cast<QWidget*>(&window) : nullptr);
    QCOMPARE(watcher.box().buttons, with_cancel ? (QMessageBox::Ok | QMessageBox::Cancel)
                                                : QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(int(got), answer);
    // Pressing a button in the box must not reach the window's handler as a command.
    QVERIFY(handler.commands.empty());
  }

  // A window manager draws the caption in a bold title font beside an icon
  // and its buttons; a short text must not make the box narrower than that.
  void messageBoxIsWideEnoughForItsCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("Error") << "Error"
                           << "OK";
    // The text is several lines but each is short, so the width has to come from the caption and
    // not from the text.
    QTest::newRow("calibration") << "calibration successful!"
                                 << "correct: 5A\n\nold: 5A";
    QTest::newRow("about") << "ORVENTA-PC Setup"
                           << "short";
  }
  void messageBoxIsWideEnoughForItsCaption() {
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QtDesktop desktop;
    BoxWatcher watcher;
    desktop.MessageBox(nullptr, text.toStdString(), caption.toStdString(), ui::Buttons::kOk);
    QVERIFY(watcher.box().seen);
    // Approximates a title bar's font: the application's family in bold at 11 points, whatever
    // size the program itself uses.
    QFont title = QApplication::font();
    title.setBold(true);
    title.setPointSize(11);
    constexpr int kIconAndButtons = 100;
    QVERIFY2(
        watcher.box().width >= QFontMetrics(title).horizontalAdvance(caption) + kIconAndButtons,
        qPrintable(QString::number(watcher.box().width)));
  }

  // A box without a caption has a blank title bar, not the program's name.
  void messageBoxWithoutACaptionShowsNoTitle() {
    QtDesktop desktop;
    {
      // The inner block ends this watcher before the next one is made for the second box.
      BoxWatcher watcher;
      desktop.MessageBox(nullptr, "Read/write error!", "", ui::Buttons::kOk);
      QVERIFY(watcher.box().seen);
      // Qt puts the program's name in place of an empty title, so the title handed to the window
      // system must be non-empty and yet trim to nothing; a single blank would pass both checks.
      QVERIFY(!watcher.box().window_title.isEmpty());
      QCOMPARE(watcher.box().window_title.trimmed(), QString());
    }
    BoxWatcher watcher;
    desktop.DetailedMessageBox(nullptr, "no connection!", "ERROR!", "why");
    QCOMPARE(watcher.box().window_title, QString("ERROR!"));
  }

  void escapeAnswersCancelOrOk() {
    QtDesktop desktop;
    for (ui::Buttons buttons : {ui::Buttons::kOk, ui::Buttons::kOkCancel}) {
      // Queued before the box opens and fired by the box's event loop; after the call it would be
      // too late, since MessageBox would still be waiting.
      QTimer::singleShot(20, [] {
        if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
      });
      const ui::Answer got = desktop.MessageBox(nullptr, "text", "", buttons);
      // A box with only OK has no Cancel to report, so Escape counts as kOk there; with both
      // buttons it gives kCancel.
      QCOMPARE(got, buttons == ui::Buttons::kOk ? ui::Answer::kOk : ui::Answer::kCancel);
    }
  }

  void choosersShowTitleAndFilter() {
    QTemporaryDir dir;
    const QString file = dir.filePath("new.upd");
    // The open chooser is given a file that exists on disk, while backup.json in the save case is
    // a path nothing has created.
    QFile(file).open(QIODevice::WriteOnly);
    QtDesktop desktop;
    {
      // An empty path makes the watcher reject the dialog, and the chooser must then return no
      // value rather than an empty string.
      testing::FileDialogWatcher watcher(QString{});
      QCOMPARE(desktop.ChooseFile("Open update file", "*.upd"), std::optional<std::string>());
      QCOMPARE(watcher.title(), QString("Open update file"));
      QCOMPARE(watcher.filters(), QStringList{"*.upd"});
    }
    {
      testing::FileDialogWatcher watcher(file);
      QCOMPARE(desktop.ChooseFile("Open update file", "*.upd"),
               std::optional<std::string>(file.toStdString()));
    }
    {
      const QString saved = dir.filePath("backup.json");
      testing::FileDialogWatcher watcher(saved);
      QCOMPARE(desktop.ChooseSaveFile("Save Settings As", "*.json"),
               std::optional<std::string>(saved.toStdString()));
      QCOMPARE(watcher.title(), QString("Save Settings As"));
      QCOMPARE(watcher.filters(), QStringList{"*.json"});
    }
  }

  void openDocumentHandsTheViewerAFileUrl() {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    QtDesktop desktop;
    desktop.SetDocumentLauncher(QString());  // Qt's own way
    // Blanks, a semicolon and $(...) would be changed by a shell or by careless URL building; the
    // path must come back from the URL character for character.
    const std::string path = "/tmp/with blank; and $(quote)/pc-setup.htm";
    QVERIFY(desktop.OpenDocument(path));
    // Unregistered before the URL is checked, because a failing QCOMPARE returns from the function
    // at once.
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(catcher.urls.size(), 1);
    QVERIFY(catcher.urls[0].isLocalFile());
    QCOMPARE(catcher.urls[0].toLocalFile().toStdString(), path);
  }

  // The launcher (xdg-open) gets the path as one argument, and its exit
  // status says whether the document shows; one still running after a
  // while shows it (a browser started in the foreground).
  void openDocumentGoesByTheLaunchersExitStatus_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("shown");
    // $1 is the document path and $0 the script's own path, so the argument lands in
    // "launcher.got" beside the script. printf '%s' adds no newline, which allows an exact
    // comparison later.
    QTest::newRow("shows it") << "printf '%s' \"$1\" > \"$0.got\"; exit 0" << true;
    QTest::newRow("fails") << "printf '%s' \"$1\" > \"$0.got\"; exit 4" << false;
    // exec turns the shell into a sleep of five seconds, so the launcher itself is still running
    // when OpenDocument has to decide.
    QTest::newRow("stays") << "printf '%s' \"$1\" > \"$0.got\"; exec sleep 5" << true;
  }
  void openDocumentGoesByTheLaunchersExitStatus() {
    QFETCH(QString, script);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    const QString launcher = dir.filePath("launcher");
    QFile file(launcher);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("#!/bin/sh\n" + script + "\n").toUtf8());
    // Closing flushes the script to disk, and Linux refuses to execute a file that is still open
    // for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::string path = "/tmp/with blank; and $(quote)/pc-setup.htm";
    {
      QtDesktop desktop;
      desktop.SetDocumentLauncher(launcher);
      QCOMPARE(desktop.OpenDocument(path), shown);
    }
    QFile got(launcher + ".got");
    // Checked in the failing row too: it proves that the launcher ran and reported failure, not
    // that it could not be started.
    QVERIFY(got.open(QIODevice::ReadOnly));
    QCOMPARE(got.readAll().toStdString(), path);
  }

  // The extension arrows are read late, but they are the platform style's.
  void styleDrawsTheBaseStylesExtensionArrows() {
    QtDesktop desktop;
    // A second desktop must not install another style: the application still has exactly one
    // FormStyle among its direct children.
    QtDesktop second;
    QCOMPARE(qApp->findChildren<FormStyle*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    auto* style = qobject_cast<FormStyle*>(QApplication::style());
    QVERIFY(style != nullptr);
    for (QStyle::StandardPixmap arrow :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
      const QIcon own = style->standardIcon(arrow);
      const QIcon base = style->baseStyle()->standardIcon(arrow);
      // Two null icons would pass the comparisons below, so the icon must first be shown to exist.
      QVERIFY(!own.isNull());
      QCOMPARE(own.availableSizes(), base.availableSizes());
      // QIcon has no equality operator, so the icons are compared as rendered 16x16 images, in
      // normal and in disabled mode.
      QCOMPARE(own.pixmap(QSize(16, 16)).toImage(), base.pixmap(QSize(16, 16)).toImage());
      QCOMPARE(own.pixmap(QSize(16, 16), QIcon::Disabled).toImage(),
               base.pixmap(QSize(16, 16), QIcon::Disabled).toImage());
    }
  }
};

}  // namespace orv::gui

// Creates the QApplication that the widgets and the style need, then runs the slots.
QTEST_MAIN(orv::gui::DesktopTest)
#include "desktop_test.moc"
