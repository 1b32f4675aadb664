// orventa-setup: the window program.
//
//   orventa-setup [--simulate COMn[=controller.json]] [--port-device COMn=DEVICE]...
//                 [--start-directory DIR] [--line-backend auto|native|lean-tty]
//                 [--status-settle-us US] [--simulate-adapter native|usb-serial[:MS]|ft232r[:MS]]
//                 [--simulate-clock system|virtual] [--version] [--help]
//
// --simulate puts the emulated adapter and controller on COMn (the default
// controller without a file), and a start without a setup file selects
// COMn; every other COM name still opens the real port once it is chosen.
// --port-device maps a COM name to another device, such as a USB adapter or
// a /dev/serial/by-id link, or to an FTDI cable driven in bit-bang mode:
// "ftdi" (the first one) or "ftdi:SERIAL"; over the lasting mapping in
// $XDG_CONFIG_HOME/orventa/ports.conf. With --simulate-clock virtual the
// emulator runs on emulated time, printed on standard error at the end.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/application.h"
#include "gui/qt_desktop.h"
#include "gui/qt_window.h"
#include "link/line_options.h"
#include "platform/ftdi_ports.h"
#include "platform/port_config.h"
#include "platform/serial_devices.h"
#include "platform/system_ftdi_chips.h"
#include "platform/system_ports.h"
#include "platform/system_tick_counter.h"
#include "resources/control_ids.h"
#include "resources/version.h"
#include "sim/controller_file.h"
#include "sim/simulate_option.h"
#include "sim/simulated_adapter.h"
#include "sim/simulated_machine.h"

namespace {

using namespace orv;

constexpr int kUsageError = 2;

struct Options {
  std::optional<std::string> simulate_port;
  std::string controller_file;
  std::map<std::string, std::string> port_devices;
  std::map<std::string, platform::FtdiSelector> ftdi_ports;
  std::string start_directory;
  QString screenshot;
  link::LineOptions line_options;
  sim::SimulatedAdapter adapter;
  sim::SimulatedClock clock = sim::SimulatedClock::kSystem;
};

int Fail(const std::string& message) {
  std::cerr << "orventa-setup: " << message << "\n";
  return kUsageError;
}

// Reads the command line into *options; returns an exit code when the
// program must stop.
std::optional<int> ParseOptions(Options* options) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Sets up ORVENTA brushless speed controllers."));
  parser.addHelpOption();
  const QCommandLineOption version(QStringLiteral("version"),
                                   QStringLiteral("Prints the program's version and ends."));
  const QCommandLineOption simulate(
      QStringLiteral("simulate"),
      QStringLiteral("Puts the emulated adapter and controller on COMn, optionally with a "
                     "controller file."),
      QStringLiteral("COMn[=controller.json]"));
  const QCommandLineOption port_device(
      QStringLiteral("port-device"),
      QStringLiteral("Maps a COM name to a device path (repeatable)."),
      QStringLiteral("COMn=/dev/PATH"));
  const QCommandLineOption start_directory(
      QStringLiteral("start-directory"),
      QStringLiteral("Directory of the setup file (default: the working directory)."),
      QStringLiteral("DIR"));
  QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                QStringLiteral("Saves the main window as a picture and ends."),
                                QStringLiteral("FILE"));
  screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
  const QCommandLineOption line_backend(
      QStringLiteral("line-backend"),
      QStringLiteral("How a serial port's lines are driven: auto (by its driver), native, "
                     "lean-tty."),
      QStringLiteral("MODE"));
  const QCommandLineOption status_settle(
      QStringLiteral("status-settle-us"),
      QStringLiteral("lean-tty: wait after a falling clock before reading data-in."),
      QStringLiteral("US"));
  const QCommandLineOption simulate_adapter(
      QStringLiteral("simulate-adapter"),
      QStringLiteral("With --simulate: the cable, native, usb-serial[:MS] or ft232r[:MS]."),
      QStringLiteral("CABLE"));
  const QCommandLineOption simulate_clock(
      QStringLiteral("simulate-clock"),
      QStringLiteral("With --simulate: system, or virtual (emulated time)."),
      QStringLiteral("CLOCK"));
  parser.addOptions({version, simulate, port_device, start_directory, screenshot, line_backend,
                     status_settle, simulate_adapter, simulate_clock});

  if (!parser.parse(QApplication::arguments())) {
    return Fail(parser.errorText().toStdString());
  }
  if (parser.isSet(QStringLiteral("help"))) {
    std::cout << parser.helpText().toStdString();
    return 0;
  }
  if (parser.isSet(version)) {
    std::cout << "orventa-setup " << res::kProgramVersion << "\n";
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) {
    return Fail("unexpected argument '" + parser.positionalArguments().first().toStdString() + "'");
  }
  if (parser.isSet(simulate)) {
    const std::string value = parser.value(simulate).toStdString();
    std::string error;
    const std::optional<sim::SimulateChoice> choice = sim::ParseSimulateOption(value, &error);
    if (!choice) return Fail("--simulate: " + error);
    if (choice->com_name.empty()) return Fail("--simulate needs a COM name, not '" + value + "'");
    options->simulate_port = choice->com_name;
    options->controller_file = choice->controller_file;
  }
  // The user's ports.conf first; --port-device overrides it for this run.
  const std::string config =
      platform::PortConfigPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (std::string error;
      !config.empty() &&
      !platform::ApplyPortConfig(config, &options->port_devices, &options->ftdi_ports, &error)) {
    return Fail(error);
  }
  for (const QString& mapping : parser.values(port_device)) {
    std::string error;
    if (!platform::ParsePortDevice(mapping.toStdString(), &options->port_devices,
                                   &options->ftdi_ports, &error)) {
      return Fail("--port-device: " + error);
    }
  }
  if (parser.isSet(start_directory)) {
    options->start_directory = parser.value(start_directory).toStdString();
    if (!QDir(parser.value(start_directory)).exists()) {
      return Fail("start directory '" + options->start_directory + "' does not exist");
    }
  }
  options->screenshot = parser.value(screenshot);
  if (parser.isSet(line_backend)) {
    const std::optional<link::LineMode> mode =
        link::ParseLineMode(parser.value(line_backend).toStdString());
    if (!mode) return Fail("--line-backend: expected auto, native or lean-tty");
    options->line_options.mode = *mode;
  }
  if (parser.isSet(status_settle)) {
    bool ok = false;
    const std::uint64_t us = parser.value(status_settle).toULongLong(&ok);
    if (!ok) return Fail("--status-settle-us: expected a number of microseconds");
    options->line_options.status_settle_ns = us * 1000;
  }
  if (!options->simulate_port && (parser.isSet(simulate_adapter) || parser.isSet(simulate_clock))) {
    return Fail("--simulate-adapter and --simulate-clock need --simulate");
  }
  if (parser.isSet(simulate_adapter)) {
    std::string error;
    const std::optional<sim::SimulatedAdapter> adapter =
        sim::ParseSimulatedAdapter(parser.value(simulate_adapter).toStdString(), &error);
    if (!adapter) return Fail("--simulate-adapter: " + error);
    options->adapter = *adapter;
  }
  if (parser.isSet(simulate_clock)) {
    const std::optional<sim::SimulatedClock> clock =
        sim::ParseSimulatedClock(parser.value(simulate_clock).toStdString());
    if (!clock) return Fail("--simulate-clock: expected system or virtual");
    options->clock = *clock;
  }
  return std::nullopt;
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
    if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "--version") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<QCoreApplication> qt_app =
      OnlyPrints(argc, argv) ? std::make_unique<QCoreApplication>(argc, argv)
                             : std::make_unique<QApplication>(argc, argv);
  // The core formats and parses numbers with the C library's rules.
  std::setlocale(LC_NUMERIC, "C");

  Options options;
  if (std::optional<int> exit_code = ParseOptions(&options)) return *exit_code;

  std::unique_ptr<platform::SerialPorts> real_ports =
      platform::OpenSystemSerialPorts(options.port_devices);
  std::unique_ptr<platform::PortIo> parallel = platform::OpenSystemPortIo();
  platform::SystemTickCounter ticks;
  platform::SystemFtdiChips ftdi_chips;
  // --line-backend other than auto keeps a mapped FTDI tty a tty.
  const platform::FtdiPorts ftdi_ports(ftdi_chips, options.ftdi_ports, options.port_devices,
                                       options.line_options.mode == link::LineMode::kAuto);
  platform::Platform real_platform;
  real_platform.ftdi_ports = &ftdi_ports;
  real_platform.serial_ports = real_ports.get();
  real_platform.port_io = parallel.get();
  real_platform.ticks = &ticks;

  std::unique_ptr<sim::SimulatedMachine> machine;
  if (options.simulate_port) {
    std::string error;
    std::optional<sim::ControllerModel> model =
        sim::SimulatedControllerModel(options.controller_file, &error);
    if (!model) {
      return Fail("cannot load controller file '" + options.controller_file + "': " + error);
    }
    const sim::TimeBase time_base = options.clock == sim::SimulatedClock::kVirtual
                                        ? sim::TimeBase::kVirtual
                                        : sim::TimeBase::kSystem;
    machine = std::make_unique<sim::SimulatedMachine>(std::move(*model), time_base,
                                                      *options.simulate_port, real_ports.get());
    machine->UseAdapter(options.adapter);
  }
  const platform::Platform& platform = machine ? machine->platform() : real_platform;

  gui::QtDesktop desktop;
  app::AppOptions app_options;
  app_options.start_directory = options.start_directory;
  // A first run on the emulator selects its port, not a real default one.
  if (options.simulate_port) app_options.first_run_port = *options.simulate_port;
  app_options.devices.config_path =
      platform::PortConfigPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  app_options.devices.list_devices = [] { return platform::ListSerialDevices(); };
  // The guide beside the program, then where the package installs it.
  const QString program_dir = QCoreApplication::applicationDirPath();
  app_options.help_directories.push_back(program_dir.toStdString());
  app_options.help_directories.push_back(
      QDir::cleanPath(program_dir + u'/' + QString::fromUtf8(res::kDataDirFromProgramDir))
          .toStdString());
  app_options.line_options = options.line_options;
  app::Application application(platform, desktop, app_options);
  if (!options.screenshot.isEmpty()) ScheduleScreenshot(desktop, options.screenshot);
  const int exit_code = application.Run();
  if (machine && machine->virtual_clock() != nullptr) {
    std::cerr << "orventa-setup: emulated time "
              << static_cast<double>(machine->virtual_clock()->NowNs()) / 1e9 << " s\n";
  }
  return exit_code;
}
