// Helpers for the settings editor's end-to-end tests: ready controller
// files, the cells a command put on the wire, the message transcript.
#pragma once

#include <string>
#include <vector>

#include "sim/controller.h"
#include "support/rig.h"

namespace orv::testing {

// A controller file of src/sim/controllers.
sim::ControllerModel ReadyController(const std::string& file);

// A rig with a ready controller on COM1 and the main window open.
struct SettingsRig {
  explicit SettingsRig(const std::string& file);
  explicit SettingsRig(sim::ControllerModel model);

  ui::HeadlessWindow& main() { return rig.main(); }
  sim::Controller& controller() { return rig.controller(); }
  settings::FormState& form() { return rig.app().state().form; }

  // Reads the main settings and forgets the traffic and messages so far.
  void ReadMainAndForget();
  void Forget();

  Rig rig;
};

// Cells read or written, in wire order.
std::vector<int> ReadCells(const sim::Controller& controller);
std::vector<int> WrittenCells(const sim::Controller& controller);
// "R12", "W18=4": reads and writes in wire order, handshakes left out.
std::vector<std::string> Traffic(const sim::Controller& controller);

// One message box as the user saw it.
struct Box {
  std::string caption;
  std::string text;
  int owner = 0;  // template id of the owner; 0 none
  bool operator==(const Box&) const = default;
};
std::vector<Box> Boxes(const ui::HeadlessDesktop& desktop);
int Beeps(const ui::HeadlessDesktop& desktop);
// Spaces only, at least one (how ReportFailure leaves the StatusField).
bool IsBlank(const std::string& text);

inline constexpr int kMainOwner = 1134;

}  // namespace orv::testing
