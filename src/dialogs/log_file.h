// The Log File dialog (template 1226): shows the controller's cut-off
// counters, resets the shown values and writes them back.
#pragma once

#include "ui/desktop.h"

namespace orv::app {
class Application;
}

namespace orv::dialogs {

class LogFileDialog final : public ui::DialogHandler {
 public:
  explicit LogFileDialog(app::Application& app) : app_(app) {}

  // Main window command 1227: runs the dialog modally over `main`, or
  // refuses with "Read values first!".
  void Open(ui::Window& main);

  void OnInit(ui::Window&) override {}
  void OnCommand(ui::Window& window, int id) override;

 private:
  void Read(ui::Window& window);
  void Reset(ui::Window& window);
  void Write(ui::Window& window);

  app::Application& app_;
};

}  // namespace orv::dialogs
