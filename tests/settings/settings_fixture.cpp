/*
 * Sets up a settings test and condenses what happened into plain values that tests compare with
 * ==. A SettingsRig takes a controller model, from a file or changed by the test, and opens the
 * main window at once. The helpers then read the controller's command log or the desktop's
 * transcript. Both records grow until Forget clears them, so the helpers report what happened
 * since then.
 */
#include "settings/settings_fixture.h"

#include <gtest/gtest.h>

#include "resources/control_ids.h"
#include "sim/controller_file.h"

namespace orv::testing {
namespace {

RigOptions OptionsFor(sim::ControllerModel model) {
  RigOptions options;
  options.model = std::move(model);
  return options;
}

}  // namespace

sim::ControllerModel ReadyController(const std::string& file) {
  std::string error;
  std::optional<sim::ControllerModel> model = sim::LoadControllerFile(
      std::string(ORVENTA_SOURCE_DIR) + "/src/sim/controllers/" + file, &error);
  if (!model) {
    ADD_FAILURE() << error;
    // ADD_FAILURE marks the test as failed without ending it, so a model must still be returned.
    return sim::ControllerModel();
  }
  return *model;
}

SettingsRig::SettingsRig(const std::string& file) : SettingsRig(ReadyController(file)) {}

SettingsRig::SettingsRig(sim::ControllerModel model) : rig(OptionsFor(std::move(model))) {
  rig.OpenMainWindow();
}

void SettingsRig::ReadMainAndForget() {
  EXPECT_TRUE(main().Click(res::kReadButton));
  // Must come before Forget, which erases the boxes from the transcript.
  EXPECT_TRUE(Boxes(rig.desktop()).empty());
  Forget();
}

void SettingsRig::Forget() {
  // Only the records are cleared; the form and the controller's cells keep their state.
  controller().ClearLog();
  rig.desktop().ClearTranscript();
}

namespace {

std::vector<int> CellsOf(const sim::Controller& controller, sim::DecodedCommand::Kind kind) {
  // Keeps log order and repeats, since tests compare whole sequences in which a cell such as 21
  // can occur twice.
  std::vector<int> cells;
  for (const sim::DecodedCommand& command : controller.log()) {
    if (command.kind == kind) cells.push_back(command.cell);
  }
  return cells;
}

}  // namespace

std::vector<int> ReadCells(const sim::Controller& controller) {
  return CellsOf(controller, sim::DecodedCommand::Kind::kRead);
}

std::vector<int> WrittenCells(const sim::Controller& controller) {
  return CellsOf(controller, sim::DecodedCommand::Kind::kWrite);
}

std::vector<std::string> Traffic(const sim::Controller& controller) {
  std::vector<std::string> traffic;
  for (const sim::DecodedCommand& command : controller.log()) {
    switch (command.kind) {
      // Handshakes leave no entry. A read of cell 12 becomes "R12", and writing 3 to cell 22
      // becomes "W22=3".
      case sim::DecodedCommand::Kind::kHandshake:
        break;
      case sim::DecodedCommand::Kind::kRead:
        traffic.push_back("R" + std::to_string(command.cell));
        break;
      case sim::DecodedCommand::Kind::kWrite:
        traffic.push_back("W" + std::to_string(command.cell) + "=" + std::to_string(command.value));
        break;
    }
  }
  return traffic;
}

std::vector<Box> Boxes(const ui::HeadlessDesktop& desktop) {
  std::vector<Box> boxes;
  for (const ui::DesktopEvent& event : desktop.MessageBoxes()) {
    boxes.push_back({event.caption, event.text, event.owner});
  }
  return boxes;
}

int Beeps(const ui::HeadlessDesktop& desktop) {
  int beeps = 0;
  for (const ui::DesktopEvent& event : desktop.transcript()) {
    if (event.kind == ui::DesktopEvent::Kind::kBeep) ++beeps;
  }
  return beeps;
}

bool IsBlank(const std::string& text) {
  // An empty string does not count as blank: "" gives false and " " gives true.
  return !text.empty() && text.find_first_not_of(' ') == std::string::npos;
}

}  // namespace orv::testing
