#include "dialogs/service_dialog.h"

#include "app/application.h"
#include "app/text_format.h"
#include "resources/control_ids.h"

namespace orv::dialogs {

bool MayOpenServiceDialog(app::Application& app, ui::Window& main) {
  app.shell().SetCurrentWindow(&main);
  if (app.state().form.SettingsRead()) return true;
  app.shell().Message(nullptr, "Read values first!", "Error!");
  return false;
}

void ShowSecondWritingError(app::Application& app) {
  app.shell().Message(nullptr, "writing error!", "Error!");
}

void ShowOnMainStatus(app::Application& app, std::string_view text) {
  ui::Window* main = app.shell().main_window();
  if (main == nullptr) return;
  main->SetItemText(res::kStatusField, text);
  main->EnableItem(res::kStatusField, false);
  main->Repaint();
}

void CloseClearingMainStatus(app::Application& app, ui::Window& window, int id) {
  ShowOnMainStatus(app, " ");
  window.End(id);
}

int ReadFieldNumber(const ui::Window& window, int id, std::size_t max_chars, int width) {
  return app::ScanInt(window.ItemText(id, max_chars), width).value_or(0);
}

}  // namespace orv::dialogs
