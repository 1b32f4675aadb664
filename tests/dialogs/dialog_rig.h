// A rig for the service dialogs: the main window open on an emulated
// controller, with the settings marked as read, and readable transcripts of
// what the desktop showed and what the controller was asked.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "sim/controller.h"
#include "support/rig.h"

namespace orv::testing {

// The default controller with some cells changed.
sim::ControllerModel ModelWith(std::initializer_list<std::pair<int, int>> cells);

struct DialogRigOptions {
  sim::ControllerModel model = sim::DefaultControllerModel();
  // What the settings Read would have left; 50000 = nothing read.
  int version_word = 0x2105;
  int feature_byte = 0x1F;
};

class DialogRig {
 public:
  explicit DialogRig(DialogRigOptions options = {});

  Rig& rig() { return rig_; }
  ui::HeadlessWindow& main() { return rig_.main(); }
  ui::HeadlessDesktop& desktop() { return rig_.desktop(); }
  sim::Controller& controller() { return rig_.controller(); }
  app::Application& app() { return rig_.app(); }

  // Runs the main window command `command` with `script` as what the user
  // does in the dialog `template_id` it opens.
  void Run(int command, int template_id, ui::HeadlessDesktop::DialogScript script);

  // A cell as the controller holds it once every write has landed.
  int Cell(int address);

 private:
  Rig rig_;
};

// The desktop transcript as lines: "box <caption>|<text>", "beep",
// "modal <caption>", "chooser", "open <path>".
std::vector<std::string> Transcript(const ui::HeadlessDesktop& desktop);

// Cell reads and writes only, as "R23" and "W23=7", in wire order.
std::vector<std::string> CellTraffic(const sim::Controller& controller);

}  // namespace orv::testing
