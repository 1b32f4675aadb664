#include "gui/qt_desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "gui/busy_cursor.h"
#include "gui/caption_width.h"
#include "gui/form_style.h"
#include "gui/input_blocker.h"
#include "gui/qt_text.h"
#include "gui/qt_window.h"

namespace orv::gui {
namespace {

// The width of a box with a detail, in characters of its font.
constexpr int kDetailLineChars = 60;
// How long a document launcher has to say whether it failed; xdg-open ends
// at once on a desktop, or runs a browser in the foreground without one.
constexpr qint64 kLauncherAnswerMs = 3000;
constexpr int kLauncherPollMs = 50;

}  // namespace

QtDesktop::QtDesktop()
    : document_launcher_(QStandardPaths::findExecutable(QStringLiteral("xdg-open"))) {
  FormStyle::Install();
}

// A launcher still running ends with the program; the viewer it started
// (xdg-open runs a browser as a program of its own) stays.
QtDesktop::~QtDesktop() = default;

QWidget* QtDesktop::WidgetOf(ui::Window* window) {
  return dynamic_cast<QtWindow*>(window);
}

ui::Answer QtDesktop::MessageBox(ui::Window* owner, std::string_view text, std::string_view caption,
                                 ui::Buttons buttons) {
  return ShowBox(owner, text, caption, buttons, {});
}

void QtDesktop::DetailedMessageBox(ui::Window* owner, std::string_view text,
                                   std::string_view caption, std::string_view detail) {
  ShowBox(owner, text, caption, ui::Buttons::kOk, detail);
}

ui::Answer QtDesktop::ShowBox(ui::Window* owner, std::string_view text, std::string_view caption,
                              ui::Buttons buttons, std::string_view detail) {
  const bool with_cancel = buttons == ui::Buttons::kOkCancel;
  // Qt gives the window system the program's name for an empty title; a
  // blank one shows as nothing, as a box without a caption should.
  const QString title = caption.empty() ? QStringLiteral(" ") : ToQt(caption);
  QMessageBox box(QMessageBox::NoIcon, title, ToQt(text),
                  with_cancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok,
                  WidgetOf(owner));
  // Our texts are plain text, whatever they look like.
  box.setTextFormat(Qt::PlainText);
  // Escaped into a paragraph of its own, so that it too shows as plain
  // text; a sentence or two reads better in lines of a usual length than in
  // the narrow column the box would give it.
  if (!detail.empty()) {
    box.setInformativeText(QStringLiteral("<p>") + ToQt(detail).toHtmlEscaped() +
                           QStringLiteral("</p>"));
    WidenBox(box, kDetailLineChars * QFontMetrics(box.font()).averageCharWidth());
  }
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(with_cancel ? QMessageBox::Cancel : QMessageBox::Ok);
  WidenForCaption(box);
  UserTurn user_turn;
  const int answer = box.exec();
  return with_cancel && answer != QMessageBox::Ok ? ui::Answer::kCancel : ui::Answer::kOk;
}

void QtDesktop::Beep() {
  QApplication::beep();
}

std::optional<std::string> QtDesktop::ChooseFile(std::string_view title, std::string_view filter) {
  // Like the message boxes without an owner, the chooser belongs to no
  // window; it is modal to the whole program all the same.
  UserTurn user_turn;
  const QString path = QFileDialog::getOpenFileName(nullptr, ToQt(title), QString(), ToQt(filter));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

std::optional<std::string> QtDesktop::ChooseSaveFile(std::string_view title,
                                                     std::string_view filter) {
  UserTurn user_turn;
  QFileDialog chooser(nullptr, ToQt(title), QString(), ToQt(filter));
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  chooser.setFileMode(QFileDialog::AnyFile);
  // "*.json" gives "json"; the chooser adds it before it asks about
  // replacing a file.
  const QString first = chooser.nameFilters().value(0);
  if (first.startsWith(QStringLiteral("*."))) chooser.setDefaultSuffix(first.mid(2));
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return std::nullopt;
  const QString path = chooser.selectedFiles().first();
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

bool QtDesktop::OpenDocument(const std::string& path) {
  if (document_launcher_.isEmpty()) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  }
  auto launcher = std::make_unique<QProcess>();
  launcher->setProgram(document_launcher_);
  launcher->setArguments({QString::fromStdString(path)});
  launcher->setStandardInputFile(QProcess::nullDevice());
  launcher->setStandardOutputFile(QProcess::nullDevice());
  launcher->start();
  if (!launcher->waitForStarted()) return false;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < kLauncherAnswerMs) {
    if (launcher->waitForFinished(kLauncherPollMs)) {
      return launcher->exitStatus() == QProcess::NormalExit && launcher->exitCode() == 0;
    }
    KeepPainting();
  }
  viewers_.push_back(std::move(launcher));
  return true;
}

int QtDesktop::RunModal(const resources::DialogTemplate& dialog, ui::Window* owner,
                        ui::DialogHandler& handler) {
  UserTurn user_turn;
  QtWindow window(dialog, handler, WidgetOf(owner));
  running_.push_back(&window);
  window.Init();
  if (!window.ended()) window.exec();
  running_.pop_back();
  return window.end_result();
}

void QtDesktop::KeepPainting() {
  if (QCoreApplication::instance() == nullptr) return;
  InputBlocker blocker;
  // Without ExcludeUserInputEvents the window system's input reaches the
  // blocker and is dropped rather than kept for after the command.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace orv::gui
