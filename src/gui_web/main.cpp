// orventa-setup in the browser: the window program as a web page.
//
// The page starts it (page/page.js) with the machine options every program
// takes (machine/machine_options.h): the start directory kept in the
// browser's storage, and --simulate COM1 for the demo. Every COM name
// without the emulator opens the Web Serial port the user connected to it.
// Its end is told to the page (orv_ui_program_ended): once the program has
// waited for the browser, nothing takes main's return value, and an exit()
// there would throw through the page.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "gui_web/dom.h"
#include "gui_web/web_desktop.h"
#include "machine/machine.h"
#include "machine/program_arguments.h"

namespace {

using namespace orv;

constexpr int kUsageError = 2;
constexpr char kProgram[] = "orventa-setup";
// Where the page puts the user guide.
constexpr char kGuideDirectory[] = "/usr/share/orventa";

int Run(const std::vector<std::string>& args) {
  std::string error;
  const std::optional<machine::ProgramArguments> arguments =
      machine::ReadProgramArguments(args, {}, machine::UserMachineContext(), &error);
  if (!arguments) {
    std::cerr << kProgram << ": " << error << "\n";
    return kUsageError;
  }
  const std::unique_ptr<machine::Machine> machine = machine::MakeMachine(arguments->options);
  gui_web::WebDesktop desktop;
  app::AppOptions app_options = machine::ApplicationOptions(arguments->options);
  app_options.help_directories.push_back(kGuideDirectory);
  app::Application application(machine->platform(), desktop, app_options);
  return application.Run();
}

}  // namespace

int main(int argc, char** argv) {
  const int code = Run({argv + 1, argv + argc});
  orv_ui_program_ended(code);
  return code;
}
