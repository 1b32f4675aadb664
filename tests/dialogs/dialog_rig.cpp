/*
 * Sets up a main window on a simulated controller and turns what happened into lines a test can
 * compare. DialogRig opens the window and then fills the form state as a settings Read would, so
 * dialogs that want read values open. Run plays a scripted user through one dialog; Transcript and
 * CellTraffic then flatten the desktop events and the controller log, in order.
 */
#include "dialogs/dialog_rig.h"

namespace orv::testing {

sim::ControllerModel ModelWith(std::initializer_list<std::pair<int, int>> cells) {
  sim::ControllerModel model = sim::DefaultControllerModel();
  // An address given twice keeps the last value; a value is cut to its low 8 bits.
  for (const auto& [address, value] : cells) {
    model.cells[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(value);
  }
  return model;
}

namespace {

RigOptions RigOptionsFor(const DialogRigOptions& options) {
  RigOptions rig;
  rig.model = options.model;
  return rig;
}

}  // namespace

DialogRig::DialogRig(DialogRigOptions options) : rig_(RigOptionsFor(options)) {
  rig_.OpenMainWindow();
  rig_.app().state().form.version_word = options.version_word;
  rig_.app().state().form.feature_byte = static_cast<std::uint8_t>(options.feature_byte);
}

void DialogRig::Run(int command, int template_id, ui::HeadlessDesktop::DialogScript script) {
  // The script is queued first because the dialog runs within the command. A command that cannot
  // be chosen from the menu is clicked as a button instead.
  rig_.desktop().QueueDialogScript(template_id, std::move(script));
  if (!rig_.main().ChooseMenu(command)) rig_.main().Click(command);
}

int DialogRig::Cell(int address) {
  // One second in nanoseconds: asking for the cell at that later time lets writes still in
  // progress finish.
  constexpr std::uint64_t kLongAfter = 1'000'000'000;
  return rig_.controller().Cell(address, rig_.clock().NowNs() + kLongAfter);
}

std::vector<std::string> Transcript(const ui::HeadlessDesktop& desktop) {
  using Kind = ui::DesktopEvent::Kind;
  std::vector<std::string> lines;
  for (const ui::DesktopEvent& event : desktop.transcript()) {
    switch (event.kind) {
      case Kind::kMessageBox:
        lines.push_back("box " + event.caption + "|" + event.text);
        break;
      case Kind::kBeep:
        lines.push_back("beep");
        break;
      case Kind::kModal:
        lines.push_back("modal " + event.caption);
        break;
      case Kind::kChooseFile:
      case Kind::kChooseSaveFile:
        lines.push_back("chooser");
        break;
      case Kind::kOpenDocument:
        lines.push_back("open " + event.text);
        break;
    }
  }
  return lines;
}

std::vector<std::string> CellTraffic(const sim::Controller& controller) {
  using Kind = sim::DecodedCommand::Kind;
  std::vector<std::string> lines;
  for (const sim::DecodedCommand& command : controller.log()) {
    if (command.kind == Kind::kRead) lines.push_back("R" + std::to_string(command.cell));
    if (command.kind == Kind::kWrite) {
      lines.push_back("W" + std::to_string(command.cell) + "=" + std::to_string(command.value));
    }
  }
  return lines;
}

}  // namespace orv::testing
