// orventa-setup: the window program.
//
//   orventa-setup [--simulate [FILE|default|COMn[=FILE]]] [--port-device COMn=DEVICE]...
//                 [--start-directory DIR | --user-directory]
//                 [--line-backend auto|native|lean-tty]
//                 [--status-settle-us US] [--simulate-adapter native|usb-serial[:MS]|ft232r[:MS]]
//                 [--simulate-clock system|virtual] [--version] [--help]
//
// The options are those of every program (machine/machine_options.h), and
// the machine is put together as in every program (machine/machine.h):
// --simulate puts the emulated adapter and controller on COMn (COM1 when it
// names none), and a start without a setup file selects it; every other COM
// name still opens the real port once it is chosen. With --simulate-clock
// virtual the emulated time is printed on standard error at the end.
// --user-directory, which the desktop entry passes, starts in
// $XDG_DATA_HOME/orventa (made when missing) rather than in the working
// directory. Without a display the program says so in one line.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "gui/app_identity.h"
#include "gui/display.h"
#include "gui/qt_desktop.h"
#include "gui/qt_window.h"
#include "machine/machine.h"
#include "machine/program_arguments.h"
#include "platform/user_data_folder.h"
#include "resources/control_ids.h"
#include "resources/version.h"

namespace {

using namespace orv;

constexpr int kUsageError = 2;
constexpr char kProgram[] = "orventa-setup";
constexpr char kDescription[] = "Sets up ORVENTA brushless speed controllers.";
constexpr char kScreenshot[] = "--screenshot";
constexpr char kUserDirectory[] = "--user-directory";
constexpr machine::OwnOption kOwnOptions[] = {
    {kUserDirectory, "",
     "Starts in the user's own folder, $XDG_DATA_HOME/orventa (made when missing), as the "
     "desktop entry does"},
    {kScreenshot, "FILE", "Saves the main window as a picture and ends", true},
};

int Fail(const std::string& message) {
  std::cerr << kProgram << ": " << message << "\n";
  return kUsageError;
}

// Saves the main window as soon as it is up, then ends it without saving.
void ScheduleScreenshot(const gui::QtDesktop& desktop, const QString& file) {
  QTimer::singleShot(300, [&desktop, file] {
    if (desktop.running().empty()) return;
    gui::QtWindow* window = desktop.running().front();
    if (!window->grab().save(file))
      std::cerr << "orventa-setup: cannot save " << file.toStdString() << "\n";
    window->Command(res::kOkCommand);
  });
}

// --help and --version only print, so they run without a display.
bool OnlyPrints(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "--help-all" ||
        arg == "--version") {
      return true;
    }
  }
  return false;
}

// The start directory of --user-directory, made; nullopt after saying why.
std::optional<std::string> UserDirectory(const machine::MachineOptions& options) {
  if (!options.start_directory.empty()) {
    Fail(std::string("--start-directory and ") + kUserDirectory + " exclude each other");
    return std::nullopt;
  }
  const std::string folder =
      platform::UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  std::string error = "HOME is not set";
  if (folder.empty() || !platform::MakeUserDataFolder(folder, &error)) {
    Fail(std::string(kUserDirectory) + ": " + error);
    return std::nullopt;
  }
  return folder;
}

// The arguments Qt left (it takes its own, such as -platform), in UTF-8.
std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  const QStringList all = QCoreApplication::arguments();
  for (qsizetype i = 1; i < all.size(); ++i) arguments.push_back(all[i].toStdString());
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<QCoreApplication> qt_app =
      OnlyPrints(argc, argv) ? std::make_unique<QCoreApplication>(argc, argv)
                             : gui::OpenDisplay(argc, argv);
  // The core formats and parses numbers with the C library's rules.
  std::setlocale(LC_NUMERIC, "C");

  std::string error;
  const std::optional<machine::ProgramArguments> arguments = machine::ReadProgramArguments(
      Arguments(), kOwnOptions, machine::UserMachineContext(), &error);
  if (!arguments) return Fail(error);
  if (arguments->help) {
    std::cout << machine::ProgramHelp(kProgram, kDescription, kOwnOptions);
    return 0;
  }
  if (arguments->version) {
    std::cout << kProgram << " " << res::kProgramVersion << "\n" << res::kLicenceNotice << "\n";
    return 0;
  }
  const machine::MachineOptions& options = arguments->options;
  app::AppOptions app_options = machine::ApplicationOptions(options);
  if (arguments->own.contains(kUserDirectory)) {
    const std::optional<std::string> folder = UserDirectory(options);
    if (!folder) return kUsageError;
    app_options.start_directory = *folder;
  }
  const std::unique_ptr<machine::Machine> machine = machine::MakeMachine(options);
  gui::ClaimDesktopIdentity();

  gui::QtDesktop desktop;
  // The guide beside the program, then where the package installs it.
  const QString program_dir = QCoreApplication::applicationDirPath();
  app_options.help_directories.push_back(program_dir.toStdString());
  app_options.help_directories.push_back(
      QDir::cleanPath(program_dir + u'/' + QString::fromUtf8(res::kDataDirFromProgramDir))
          .toStdString());
  app::Application application(machine->platform(), desktop, app_options);
  if (const auto screenshot = arguments->own.find(kScreenshot);
      screenshot != arguments->own.end()) {
    ScheduleScreenshot(desktop, QString::fromStdString(screenshot->second));
  }
  const int exit_code = application.Run();
  std::cerr << machine::EmulatorReport(kProgram, *machine);
  return machine::ExitCodeAfterRun(*machine, exit_code);
}
