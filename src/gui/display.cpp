#include "gui/display.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orv::gui {
namespace {

constexpr char kPlatformCategory[] = "qt.qpa";

// Qt's messages while the QApplication is made. Qt reports a display it
// cannot open by a warning of its platform plugin, then a fatal message.
void WhileOpening(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", kNoDisplayText);
    std::fflush(stderr);
    std::_Exit(kNoDisplayExitCode);
  }
  if (context.category != nullptr &&
      std::strncmp(context.category, kPlatformCategory, std::strlen(kPlatformCategory)) == 0) {
    return;
  }
  const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
  std::fprintf(stderr, "%s\n", text.constData());
}

}  // namespace

std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv) {
  const QtMessageHandler previous = qInstallMessageHandler(WhileOpening);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  return application;
}

}  // namespace orv::gui
