// The desktop services of the Qt layer.
//
// - MessageBox: a QMessageBox with the caption and the plain text as given,
//   OK or OK/Cancel, owned by the given window or by none; modal to the
//   whole program, so no window takes a command while it is up; wide enough
//   for a title bar to show the whole caption; an empty caption is a blank
//   title (not the program's name, Qt's fallback).
// - MessageBox, ChooseFile and RunModal wait for the user: a busy cursor of
//   the command that calls them is put aside meanwhile.
// - ChooseFile, ChooseSaveFile: the file-open and file-save dialogs with the
//   title and the filter as given (";;" is Qt's own separator of filters);
//   the save dialog adds the first filter's extension to a name without one.
// - OpenDocument: the desktop's document launcher (xdg-open where there is
//   one) with the local file as its one argument, no shell involved: true
//   when it ends with status 0, or is still running after a while (a
//   viewer started in the foreground shows the document meanwhile); false
//   when it fails. Without a launcher, Qt's own QDesktopServices.
// - RunModal: builds a QtWindow, runs the handler's OnInit, then exec().
// - KeepPainting: lets the windows repaint and answer the window system while
//   a command waits on the controller, and takes no user input and no close
//   request meanwhile: such events are dropped, not kept for later.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "ui/desktop.h"

class QProcess;
class QWidget;

namespace orv::gui {

class QtWindow;

class QtDesktop final : public ui::Desktop {
 public:
  // Installs the program's widget style (FormStyle) on the application;
  // the document launcher is xdg-open, if the PATH has it.
  QtDesktop();
  ~QtDesktop() override;
  QtDesktop(const QtDesktop&) = delete;
  QtDesktop& operator=(const QtDesktop&) = delete;

  // The program OpenDocument runs; empty: Qt's own QDesktopServices.
  void SetDocumentLauncher(QString program) { document_launcher_ = std::move(program); }

  ui::Answer MessageBox(ui::Window* owner, std::string_view text, std::string_view caption,
                        ui::Buttons buttons) override;
  // The detail stands under the text, in the box's smaller informative text.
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

  // The modal windows running now, outermost first.
  const std::vector<QtWindow*>& running() const { return running_; }

 private:
  static QWidget* WidgetOf(ui::Window* window);
  static ui::Answer ShowBox(ui::Window* owner, std::string_view text, std::string_view caption,
                            ui::Buttons buttons, std::string_view detail);

  std::vector<QtWindow*> running_;
  QString document_launcher_;
  std::vector<std::unique_ptr<QProcess>> viewers_;
};

}  // namespace orv::gui
