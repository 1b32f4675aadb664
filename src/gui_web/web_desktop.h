// The desktop services of the browser layer.
//
// - MessageBox: a box drawn in the page with the caption and the plain text
//   as given, OK or OK/Cancel, over every window (all of them inert while
//   it is up); Enter is OK, Escape Cancel (OK where there is no Cancel).
//   The detail stands under the text.
// - ChooseFile: the browser's file picker; the file is copied into the
//   program's files and its path returned. ChooseSaveFile asks for a name in
//   the page and returns a path there; once the command is done the page
//   offers the written file as a download.
// - OpenDocument: shows a document of the program's files (the user guide)
//   inside the page.
// - RunModal: builds a WebWindow over its owner (which stays inert), runs
//   the handler's OnInit, then gives it to the user until it ends.
// - KeepPainting: one turn of the browser's event loop, in which the page
//   may paint; the user's input meanwhile is dropped.
#pragma once

#include "ui/desktop.h"

namespace orv::gui_web {

class WebDesktop final : public ui::Desktop {
 public:
  ui::Answer MessageBox(ui::Window* owner, std::string_view text, std::string_view caption,
                        ui::Buttons buttons) override;
  void DetailedMessageBox(ui::Window* owner, std::string_view text, std::string_view caption,
                          std::string_view detail) override;
  void Beep() override;
  std::optional<std::string> ChooseFile(std::string_view title, std::string_view filter) override;
  std::optional<std::string> ChooseSaveFile(std::string_view title,
                                            std::string_view filter) override;
  bool OpenDocument(const std::string& path) override;
  int RunModal(const resources::DialogTemplate& dialog, ui::Window* owner,
               ui::DialogHandler& handler) override;
  void KeepPainting() override;

 private:
  static int HandleOf(ui::Window* window);
};

}  // namespace orv::gui_web
