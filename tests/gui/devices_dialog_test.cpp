// The Port menu's last item "Devices..." behind a separator, and the dialog
// it opens over the real main window: a drop-down of the listed devices for
// each COM name, picked with the mouse, saved into the mapping file.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include "dialog_checks.h"
#include "gui_app_rig.h"
#include "ready_controller_rig.h"
#include "resources/control_ids.h"

namespace orv::gui {

using namespace orv::res;

namespace {

// Passed to the rig as the source of the device list. The first entry has no by-id path and the
// second has one, so the tests can tell which path is offered and saved.
std::vector<platform::SerialDevice> Devices() {
  platform::SerialDevice uart;
  uart.name = "ttyS0";
  uart.path = "/dev/ttyS0";
  uart.io_port = "0x3F8";
  platform::SerialDevice ftdi;
  ftdi.name = "ttyUSB0";
  ftdi.path = "/dev/ttyUSB0";
  ftdi.kind = platform::SerialDeviceKind::kUsbSerial;
  ftdi.by_id = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  ftdi.vendor_id = 0x0403;
  ftdi.product_id = 0x6001;
  ftdi.serial_number = "A50285BI";
  ftdi.manufacturer = "FTDI";
  ftdi.product = "FT232R USB UART";
  ftdi.can_bit_bang = true;
  return {uart, ftdi};
}

}  // namespace

// Each test opens the real main window in a rig and prepares a ModalScript before triggering the
// menu item, because the dialog's steps run while trigger() is still in progress. Results leave
// the script through captured locals and are checked after it, together with the mapping file on
// disk.
class DevicesDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void portMenuOpensDevicesAndSaveKeepsThePick() {
    QTemporaryDir config;
    // The test creates only the temporary directory, so both the subdirectory and the file have to
    // come from saving.
    const QString path = config.filePath("orventa/ports.conf");
    testing::AppRig rig("COM1", {path.toStdString(), Devices});
    QtWindow& main = rig.Open();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    QMenu* port = main.menu_bar()->actions().at(1)->menu();
    QStringList items;
    // Separators are written as "-" so that one list comparison covers the order, the texts and
    // the position of the separator.
    for (QAction* action : port->actions()) items << (action->isSeparator() ? "-" : action->text());
    QCOMPARE(items, (QStringList{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8",
                                 "-", "Devices..."}));

    bool saved = false;
    // A failed check inside the lambda returns from the lambda only; `saved` then stays false, and
    // the check after the trigger fails as well.
    testing::ModalScript script(rig.desktop(), kDevicesDialogTemplate, [&](QtWindow& dialog) {
      QCOMPARE(dialog.windowTitle(), QString("Devices"));
      QCOMPARE(dialog.parentWidget(), static_cast<QWidget*>(&main));
      const QStringList problems = testing::LayoutProblems(dialog);
      QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
      // The drop-downs have consecutive ids starting at COM1, so + 1 is COM2 and, in the next
      // test, + 2 and + 3 are COM3 and COM4.
      auto* com2 = testing::Widget<QComboBox>(dialog, kDeviceCom1Combo + 1);
      // Three entries: "standard port" and the two devices from Devices().
      QCOMPARE(com2->count(), 3);
      QCOMPARE(com2->currentText(), QString("standard port"));
      // Entry 2 is the USB device, and its text begins with the by-id path instead of
      // /dev/ttyUSB0.
      testing::PickComboItem(dialog, kDeviceCom1Combo + 1, 2);
      QVERIFY(com2->currentText().startsWith("/dev/serial/by-id/usb-FTDI"));
      QCOMPARE(com2->lineEdit()->cursorPosition(), 0);  // shown from its start
      QVERIFY(testing::SaveScreenshot(dialog, "devices-dialog"));
      testing::Click(dialog, kDevicesSaveButton);
      saved = dialog.ended();
    });
    main.menu_action(kDevicesItem)->trigger();
    QVERIFY(script.ran());
    QVERIFY(saved);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The leading newline ties the match to a whole line, and matching the end shows that no later
    // COM name was written after COM2.
    QVERIFY(file.readAll().endsWith(
        "\nCOM2=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"));
  }

  // A device typed into a box is kept as typed; one that cannot be a
  // device is named and nothing is saved until it is mended.
  void aTypedDeviceIsSavedAndABadOneRefused() {
    QTemporaryDir config;
    const QString path = config.filePath("orventa/ports.conf");
    testing::AppRig rig("COM1", {path.toStdString(), Devices});
    QtWindow& main = rig.Open();

    QStringList refusals;
    bool saved = false;
    testing::ModalScript script(rig.desktop(), kDevicesDialogTemplate, [&](QtWindow& dialog) {
      auto* com3 = testing::Widget<QComboBox>(dialog, kDeviceCom1Combo + 2);
      auto* com4 = testing::Widget<QComboBox>(dialog, kDeviceCom1Combo + 3);
      com3->lineEdit()->selectAll();
      // Typing replaces the selected text. This device is not in the list and is still accepted,
      // since it is an absolute path.
      QTest::keyClicks(com3->lineEdit(), "/dev/ttyACM0");
      com4->lineEdit()->selectAll();
      QTest::keyClicks(com4->lineEdit(), "ttyUSB3");
      {
        // Has to be waiting before the click, because the refusal box opens inside it and blocks
        // until answered.
        testing::BoxWatcher watcher;
        testing::Click(dialog, kDevicesSaveButton);
        QVERIFY(watcher.box().seen);
        refusals << watcher.box().caption << watcher.box().text;
      }
      // A refused save leaves the dialog open with its entries, so only COM4 is typed again below.
      QVERIFY(!dialog.ended());
      com4->lineEdit()->selectAll();
      // The blanks around the text are dropped on saving, and the ftdi: form is accepted although
      // it is no path.
      QTest::keyClicks(com4->lineEdit(), " ftdi:A50285BI ");
      // No watcher waits here, so another refusal box would be failed and closed by the rig's
      // UnansweredBoxGuard.
      testing::Click(dialog, kDevicesSaveButton);
      saved = dialog.ended();
    });
    main.menu_action(kDevicesItem)->trigger();
    QVERIFY(script.ran());
    QCOMPARE(refusals, (QStringList{"Error",
                                    "Devices not saved:\nthe device of COM4 must be an "
                                    "absolute path"}));
    QVERIFY(saved);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // COM3 was typed before the refusal and must survive it; the lines follow the order of the COM
    // names.
    QVERIFY2(file.readAll().endsWith("\nCOM3=/dev/ttyACM0\nCOM4=ftdi:A50285BI\n"),
             qPrintable(path));
  }
};

}  // namespace orv::gui

QTEST_MAIN(orv::gui::DevicesDialogTest)
#include "devices_dialog_test.moc"
