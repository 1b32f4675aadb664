// orventa-setup.exe: the window program on Windows.
//
//   orventa-setup [--simulate COMn[=controller.json]] [--start-directory DIR]
//                 [--version] [--help]
//
// --simulate puts the emulated adapter and controller on COMn (the default
// controller without a file); a first run there, without a setup file,
// selects COMn. Usage errors and --help go to the standard
// error stream when the program has one, else into a message box.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "gui_win32/wide_text.h"
#include "gui_win32/win32_desktop.h"
#include "gui_win32/windows_api.h"
#include "platform/system_ports.h"
#include "platform/system_tick_counter.h"
#include "resources/version.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"

namespace {

using namespace orv;

constexpr int kUsageError = 2;
constexpr char kProgram[] = "orventa-setup";
constexpr char kUsage[] =
    "Usage: orventa-setup [--simulate COMn[=controller.json]] [--start-directory DIR]\n"
    "Sets up ORVENTA brushless speed controllers.\n"
    "  --simulate COMn[=FILE]  puts the emulated adapter and controller on COMn,\n"
    "                          optionally with a controller file\n"
    "  --start-directory DIR   directory of the setup file (default: the working directory)\n"
    "  --version               prints the program's version and ends\n";

struct Options {
  std::optional<std::string> simulate_port;
  std::string controller_file;
  std::string start_directory;
};

void Tell(const std::string& text, bool error) {
  HANDLE out = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD written = 0;
  if (out != nullptr && out != INVALID_HANDLE_VALUE &&
      WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
    return;
  }
  MessageBoxW(nullptr, gui_win32::Widen(text).c_str(), gui_win32::Widen(kProgram).c_str(),
              MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

int Fail(const std::string& message) {
  Tell(std::string(kProgram) + ": " + message + "\n", true);
  return kUsageError;
}

std::vector<std::string> Arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i)
    arguments.push_back(gui_win32::Narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

bool IsComName(const std::string& name) {
  if (name.size() < 4 || name.compare(0, 3, "COM") != 0 || name[3] < '1' || name[3] > '9') {
    return false;
  }
  return name.find_first_not_of("0123456789", 3) == std::string::npos;
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(gui_win32::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string ProgramDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
         path.size()) {
    path.resize(path.size() * 2);
  }
  path.resize(length);
  const std::size_t slash = path.find_last_of(L"\\/");
  return gui_win32::Narrow(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
}

// Reads the command line into *options; returns an exit code when the
// program must stop.
std::optional<int> ParseOptions(const std::vector<std::string>& arguments, Options* options) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      Tell(kUsage, false);
      return 0;
    }
    if (argument == "--version") {
      Tell(std::string(kProgram) + " " + res::kProgramVersion + "\n", false);
      return 0;
    }
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    if (name != "--simulate" && name != "--start-directory") {
      return Fail("unexpected argument '" + argument + "'");
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return Fail(name + " needs a value");
    }
    if (name == "--simulate") {
      const std::size_t file_at = value.find('=');
      const std::string port = value.substr(0, file_at);
      if (!IsComName(port)) return Fail("--simulate needs a COM name, not '" + port + "'");
      options->simulate_port = port;
      if (file_at != std::string::npos) options->controller_file = value.substr(file_at + 1);
    } else {
      if (!IsDirectory(value)) return Fail("start directory '" + value + "' does not exist");
      options->start_directory = value;
    }
  }
  return std::nullopt;
}

}  // namespace

int main() {
  Options options;
  if (std::optional<int> exit_code = ParseOptions(Arguments(), &options)) return *exit_code;

  // The file chooser and the shell's "open" want COM on this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

  std::unique_ptr<platform::SerialPorts> real_ports = platform::OpenSystemSerialPorts({});
  std::unique_ptr<platform::PortIo> parallel = platform::OpenSystemPortIo();
  platform::SystemTickCounter ticks;
  platform::Platform real_platform;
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
    machine = std::make_unique<sim::SimulatedMachine>(std::move(*model), sim::TimeBase::kSystem,
                                                      *options.simulate_port, real_ports.get());
  }
  const platform::Platform& platform = machine ? machine->platform() : real_platform;

  gui_win32::Win32Desktop desktop;
  app::AppOptions app_options;
  app_options.start_directory = options.start_directory;
  // A first run on the emulator selects its port, not a real default one.
  if (options.simulate_port) app_options.first_run_port = *options.simulate_port;
  app_options.help_directories.push_back(ProgramDirectory());
  app::Application application(platform, desktop, app_options);
  const int result = application.Run();
  CoUninitialize();
  return result;
}
