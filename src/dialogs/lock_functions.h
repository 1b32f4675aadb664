// The Lock Functions dialog (template 1203): locks the controller's RC
// setup and its test program, bits 0 and 1 of the lock cell 13. Its Read
// also identifies the controller and refreshes the VersionWord, the
// FeatureByte and the main window's version field.
#pragma once

#include "ui/desktop.h"

namespace orv::app {
class Application;
}

namespace orv::dialogs {

class LockFunctionsDialog final : public ui::DialogHandler {
 public:
  explicit LockFunctionsDialog(app::Application& app) : app_(app) {}

  // Main window command 1202: runs the dialog modally over `main`, or
  // refuses with "Read values first!".
  void Open(ui::Window& main);

  void OnInit(ui::Window&) override {}
  void OnCommand(ui::Window& window, int id) override;

 private:
  void Read(ui::Window& window);
  void Write(ui::Window& window);

  app::Application& app_;
};

}  // namespace orv::dialogs
