// orventa-setup.exe: the window program on Windows.
//
//   orventa-setup [--simulate [FILE|default|COMn[=FILE]]] [--port-device COMn=DEVICE]...
//                 [--start-directory DIR] [--line-backend auto|native|lean-tty]
//                 [--status-settle-us US] [--simulate-adapter native|usb-serial[:MS]|ft232r[:MS]]
//                 [--simulate-clock system|virtual] [--version] [--help]
//
// The options are those of every program (machine/machine_options.h), and
// the machine is put together as in every program (machine/machine.h).
// Usage errors and --help go to the standard error stream when the program
// has one, else into a message box.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "gui_win32/wide_text.h"
#include "gui_win32/win32_desktop.h"
#include "gui_win32/windows_api.h"
#include "machine/machine.h"
#include "machine/program_arguments.h"
#include "resources/version.h"

namespace {

using namespace orv;

constexpr int kUsageError = 2;
constexpr char kProgram[] = "orventa-setup";
constexpr char kDescription[] = "Sets up ORVENTA brushless speed controllers.";

// Writes to standard output or error; false when the program has none.
bool Print(const std::string& text, bool error) {
  HANDLE out = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD written = 0;
  return out != nullptr && out != INVALID_HANDLE_VALUE &&
         WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void Tell(const std::string& text, bool error) {
  if (Print(text, error)) return;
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

}  // namespace

int main() {
  std::string error;
  const std::optional<machine::ProgramArguments> arguments =
      machine::ReadProgramArguments(Arguments(), {}, machine::UserMachineContext(), &error);
  if (!arguments) return Fail(error);
  if (arguments->help) {
    Tell(machine::ProgramHelp(kProgram, kDescription, {}), false);
    return 0;
  }
  if (arguments->version) {
    Tell(std::string(kProgram) + " " + res::kProgramVersion + "\n" + res::kLicenceNotice + "\n",
         false);
    return 0;
  }
  const machine::MachineOptions& options = arguments->options;

  // The file chooser and the shell's "open" want COM on this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

  const std::unique_ptr<machine::Machine> machine = machine::MakeMachine(options);
  gui_win32::Win32Desktop desktop;
  app::AppOptions app_options = machine::ApplicationOptions(options);
  app_options.help_directories.push_back(ProgramDirectory());
  int result = 0;
  {
    app::Application application(machine->platform(), desktop, app_options);
    result = application.Run();
  }
  if (const std::string report = machine::EmulatorReport(kProgram, *machine); !report.empty()) {
    Print(report, true);
  }
  CoUninitialize();
  return machine::ExitCodeAfterRun(*machine, result);
}
