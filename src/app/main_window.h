// The main window's procedure: initialisation and the dispatch of every
// command by its control or menu id.
#pragma once

#include "ui/desktop.h"

namespace orv::app {

class Application;

class MainWindow final : public ui::DialogHandler {
 public:
  explicit MainWindow(Application& app) : app_(app) {}

  void OnInit(ui::Window& window) override;
  void OnCommand(ui::Window& window, int id) override;

  // Shell commands.
  void End(ui::Window& window);
  void CloseWithoutSaving(ui::Window& window);
  void HelpFile(ui::Window& window);
  void About(ui::Window& window);
  void SelectPort(ui::Window& window, int id);

 private:
  void SelectPortFromName(ui::Window& window);

  Application& app_;
};

}  // namespace orv::app
