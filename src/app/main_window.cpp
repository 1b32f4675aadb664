/*
 * Sets up the main window and turns its control and menu ids into calls. OnCommand looks an id up
 * in kRoutes and runs the matching handler, which either calls back into MainWindow or passes the
 * command to one of the application's modules. The chosen port lives in the shared link state:
 * OnInit loads its name, SelectPort changes it, and End writes it back to the setup file.
 */
#include "app/main_window.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/application.h"
#include "platform/utf8_path.h"
#include "protocol/line_failure.h"
#include "resources/control_ids.h"

namespace orv::app {
namespace {

using namespace orv::res;

constexpr const char* kHelpDocument = "pc-setup.htm";
// HelpFile appends the guide's path, so the text ends with a line break.
constexpr const char* kNoViewerText =
    "No program to show the guide was found.\nOpen it in a web browser:\n";

constexpr std::array<const char*, 6> kTimingItems = {" 0\u00B0",   " 7,5\u00B0", "15,0\u00B0",
                                                     "22,5\u00B0", "30,0\u00B0", "auto"};
constexpr std::array<const char*, 4> kBrakeItems = {" off", "hard", "medium", "soft"};

struct ParallelName {
  const char* name;
  std::uint16_t base;
};
// SelectPortFromName compares the whole name, so the leading zero counts: "0378" selects base
// 0x378, "378" matches nothing here.
constexpr std::array<ParallelName, 3> kParallelPorts = {
    {{"0278", 0x278}, {"0378", 0x378}, {"03BC", 0x3BC}}};

constexpr const char* kAboutText =
    "ORVENTA PC-Setup\n"
    "\n"
    "Sets up ORVENTA brushless speed controllers:\n"
    "settings, model memories, firmware updates and service.\n"
    "\n"
    "Made by the ORVENTA PC-Setup developers.\n"
    "Free and open-source software.\n"
    "Licence: GPL-3.0-or-later.\n"
    "\n"
    "Software Version:   20";

// Every handler has this form, whatever part of the program it calls.
using Handler = void (*)(Application& app, MainWindow& main, ui::Window& window, int id);

void CloseWithoutSaving(Application&, MainWindow& main, ui::Window& window, int) {
  main.CloseWithoutSaving(window);
}
void End(Application&, MainWindow& main, ui::Window& window, int) {
  main.End(window);
}
void HelpFile(Application&, MainWindow& main, ui::Window& window, int) {
  main.HelpFile(window);
}
void About(Application&, MainWindow& main, ui::Window& window, int) {
  main.About(window);
}
void SelectPort(Application&, MainWindow& main, ui::Window& window, int id) {
  main.SelectPort(window, id);
}
// Many routes share this handler, so the id goes along to tell the editor which control was used.
void Settings(Application& app, MainWindow&, ui::Window& window, int id) {
  app.settings_editor().OnCommand(window, id);
}
void Devices(Application& app, MainWindow&, ui::Window& window, int) {
  app.devices().Open(window);
}
void SaveSettings(Application& app, MainWindow&, ui::Window& window, int) {
  app.settings_backup().Save(window);
}
void LoadSettings(Application& app, MainWindow&, ui::Window& window, int) {
  app.settings_backup().Load(window);
}
void UpdateFirmware(Application& app, MainWindow&, ui::Window& window, int) {
  app.firmware_update().Run(window);
}
void LockFunctions(Application& app, MainWindow&, ui::Window& window, int) {
  app.lock_functions().Open(window);
}
void CalibrateOscillator(Application& app, MainWindow&, ui::Window& window, int) {
  app.chip_service().CalibrateOscillator(window);
}
void RpmControl(Application& app, MainWindow&, ui::Window& window, int) {
  app.rpm_control().Open(window);
}
void LogFile(Application& app, MainWindow&, ui::Window& window, int) {
  app.log_file().Open(window);
}
void ControllerInfo(Application& app, MainWindow&, ui::Window& window, int) {
  app.chip_service().ControllerInfo(window);
}

// The commands that talk to the controller make the main window the
// CurrentWindow before their handler runs.
constexpr bool kTalks = true;
constexpr bool kLocal = false;

// Both ends belong to the range; a route for a single id repeats it. OnCommand takes the first
// match, so an overlapping route further down would not be reached.
struct Route {
  int first;
  int last;
  bool talks_to_controller;
  Handler handler;
};

// By id.
constexpr Route kRoutes[] = {
    {kOkCommand, kOkCommand, kLocal, CloseWithoutSaving},
    {kEndButton, kEndButton, kLocal, End},
    {kHelpFileItem, kHelpFileItem, kLocal, HelpFile},
    {kChop78Radio, kChop156Radio, kLocal, Settings},
    {kOpenUpdateFileItem, kOpenUpdateFileItem, kTalks, UpdateFirmware},
    {kReadButton, kReadButton, kTalks, Settings},
    {kWriteButton, kWriteButton, kTalks, Settings},
    {kAboutItem, kAboutItem, kLocal, About},
    {kPortCom1Item, kPortCom8Item, kLocal, SelectPort},
    {kIgnoreRadio, kIgnoreRadio, kLocal, Settings},
    {kSwitchOffRadio, kReducePowerRadio, kLocal, Settings},
    {kRpmControlCheck, kRpmControlCheck, kLocal, Settings},
    {kNicdThresholdCheck, kNicdThresholdCheck, kLocal, Settings},
    {kReadMemory1Item, kReadMemory2Item, kTalks, Settings},
    {kWriteMemory1Item, kWriteMemory2Item, kTalks, Settings},
    {kLockFunctionsItem, kLockFunctionsItem, kTalks, LockFunctions},
    {kCalibrateItem, kCalibrateItem, kTalks, CalibrateOscillator},
    {kRpmSetupButton, kRpmSetupButton, kTalks, RpmControl},
    {kLipoThresholdCheck, kLipoThresholdCheck, kLocal, Settings},
    {kLogFileItem, kLogFileItem, kTalks, LogFile},
    {kLipoCountEdit, kLipoCountEdit, kLocal, Settings},
    {kNicdBatteryRadio, kNicdBatteryRadio, kLocal, Settings},
    {kLipoBatteryRadio, kLipoBatteryRadio, kLocal, Settings},
    {kControllerInfoItem, kControllerInfoItem, kTalks, ControllerInfo},
    {kSaveSettingsItem, kSaveSettingsItem, kLocal, SaveSettings},
    {kLoadSettingsItem, kLoadSettingsItem, kLocal, LoadSettings},
    {kDevicesItem, kDevicesItem, kLocal, Devices},
};

// Returns "" when getcwd fails, for instance when the path and its terminating zero need more than
// 4096 bytes. HelpFile then looks for the guide by its bare name.
std::string WorkingDirectory() {
  std::array<char, 4096> buffer{};
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    std::cerr << "_getcwd error: " << std::strerror(errno) << "\n";
    return {};
  }
  return buffer.data();
}

}  // namespace

void MainWindow::OnInit(ui::Window& window) {
  shell::ShellState& shell = app_.state().shell;
  shell.main_window = &window;
  window.EnableItem(kStatusField, false);

  // Filled before LoadPortName runs, since the setup file object was constructed with this field.
  // A directory given in the options takes precedence over the process's own.
  shell.start_directory =
      app_.options().start_directory.empty() ? WorkingDirectory() : app_.options().start_directory;

  link::LinkState& link = app_.state().link;
  // The first argument is true when the parallel port can be reached either way, directly or
  // through the driver.
  link.port_name = app_.setup_file().LoadPortName(link.direct_port_io || link.port_driver_available,
                                                  app_.options().first_run_port);
  SelectPortFromName(window);

  for (const char* item : kTimingItems) window.ComboAdd(kTimingCombo, item);
  for (const char* item : kBrakeItems) window.ComboAdd(kBrakeCombo, item);
}

// Derives the port kind, and for a parallel port its base address, from link.port_name. A name
// that fits neither list leaves the port kind as it was and checks no menu item.
void MainWindow::SelectPortFromName(ui::Window& window) {
  link::LinkState& link = app_.state().link;
  for (const ParallelName& port : kParallelPorts) {
    if (link.port_name == port.name) {
      link.parallel_base = port.base;
      link.port_kind = link::PortKind::kParallel;
      return;
    }
  }
  // The menu ids of COM1 to COM8 must be consecutive: "COM3" matches at n = 2 and checks
  // kPortCom1Item + 2.
  for (int n = 0; n <= kPortCom8Item - kPortCom1Item; ++n) {
    if (link.port_name == "COM" + std::to_string(n + 1)) {
      window.CheckMenuItem(kPortCom1Item + n, true);
      link.port_kind = link::PortKind::kSerial;
      return;
    }
  }
}

void MainWindow::OnCommand(ui::Window& window, int id) {
  // Only the low 16 bits name the control or menu item; 0x10005, for example, is handled as 5.
  const int command = id & 0xFFFF;
  // Runs for ids without a route too, which otherwise have no effect.
  app_.BeginCommand();
  for (const Route& route : kRoutes) {
    if (command >= route.first && command <= route.last) {
      // Must come before the handler: Application::DriverAccessFailed ends whichever window the
      // shell holds as current.
      if (route.talks_to_controller) app_.shell().SetCurrentWindow(&window);
      // Choosing a port talks to the adapter too: every route is guarded.
      protocol::RunStoppingOnLineFailure(app_.link(), app_.shell(),
                                         [&] { route.handler(app_, *this, window, command); });
      return;
    }
  }
}

// Saves the port name before letting go of the ports, then ends the window with result 1. The
// serial port is closed only if it is open, while the parallel port is released in any case.
void MainWindow::End(ui::Window& window) {
  app_.setup_file().SavePortName(app_.state().link.port_name);
  if (app_.state().link.port_open) app_.link().ClosePort();
  app_.link().ReleaseParallelPort();
  window.End(1);
}

// Leaves the setup file untouched, so a port picked in this session is not remembered, although
// the window ends with the same result as in End.
void MainWindow::CloseWithoutSaving(ui::Window& window) {
  app_.link().ReleaseParallelPort();
  window.End(1);
}

void MainWindow::HelpFile(ui::Window&) {
  // The start directory comes first, so a guide found there wins over those in the help
  // directories.
  std::vector<std::string> places{app_.state().shell.start_directory};
  for (const std::string& dir : app_.options().help_directories) places.push_back(dir);
  for (const std::string& dir : places) {
    // An empty directory stands for the working directory, giving the relative path
    // "pc-setup.htm".
    const std::filesystem::path path =
        dir.empty() ? platform::Utf8Path(kHelpDocument) : platform::Utf8Path(dir) / kHelpDocument;
    std::ifstream probe(path);
    // Opening the file is the test, so a guide that exists but cannot be read is passed over like
    // a missing one.
    if (!probe) continue;
    probe.close();
    std::error_code error;
    // The overload with an error code reports failure without throwing; the path is then shown as
    // it was found.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::string shown = platform::Utf8String(error ? path : absolute);
    if (!app_.desktop().OpenDocument(shown)) {
      // Without a viewer the user still learns where the guide is.
      app_.shell().Message(nullptr, std::string(kNoViewerText) + shown, "Error");
    }
    // The search ends at the first readable guide, even when no viewer opened it.
    return;
  }
  app_.shell().Message(nullptr, "pc-setup.htm not found!", "Error");
}

void MainWindow::About(ui::Window&) {
  app_.shell().Message(nullptr, kAboutText, "ORVENTA-PC Setup");
}

// Expects an id from kPortCom1Item to kPortCom8Item, which its route guarantees. The name follows
// from the distance to the first item: kPortCom1Item + 4 gives "COM5". The choice is stored before
// the adapter is tried and stays selected when detection fails, so End would save it.
void MainWindow::SelectPort(ui::Window& window, int id) {
  for (int item = kPortCom1Item; item <= kPortCom8Item; ++item) {
    // Visiting all eight items clears the old check mark without having to know which one was set.
    window.CheckMenuItem(item, item == id);
  }
  link::LinkState& link = app_.state().link;
  link.port_name = "COM" + std::to_string(id - kPortCom1Item + 1);
  link.port_kind = link::PortKind::kSerial;
  // The ports in use are given up before DetectAdapter runs, so detection does not start with the
  // previous port still open.
  app_.link().ReleaseParallelPort();
  if (link.port_open) app_.link().ClosePort();
  // Any result other than 0 counts as a failure.
  if (app_.link().DetectAdapter() != 0) app_.shell().ReportFailure();
}

}  // namespace orv::app
