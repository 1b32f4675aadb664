// The desktop services of the Win32 layer.
//
// - MessageBox: MessageBoxW with the caption and text as given, OK or
//   OK/Cancel, owned by the given window; without an owner it is task-modal,
//   so no window of the program takes a command while it is up. Anything
//   but OK (Cancel, Escape, a box that could not be shown) answers Cancel
//   where Cancel is offered. DetailedMessageBox: the same box with OK, the
//   detail in a paragraph of its own under the text (MessageBoxW has no
//   place of its own for it).
// - Beep: the default system beep (MessageBeep(MB_OK)).
// - ChooseFile: GetOpenFileNameW, Explorer style with a Help button, owned
//   by no window (the program's windows are disabled meanwhile), no initial
//   directory, each of the filter's patterns as its own display text, a
//   260-character name; the working directory stays as it was.
//   ChooseSaveFile: the same with GetSaveFileNameW, which adds the first
//   pattern's extension to a name without one and asks before a file is
//   replaced. The chooser opens over the innermost running window, which
//   is painted anew when it closes.
// - After a box or the chooser, a command that still runs shows the busy
//   cursor again.
// - OpenDocument: the shell's "open" action on the file, in a normal window.
// - RunModal: a Win32Window over the owner's window.
// - KeepPainting: PumpPaintOnly (paint_pump.h).
#pragma once

#include <vector>

#include "gui_win32/win32_window.h"
#include "ui/desktop.h"

namespace orv::gui_win32 {

class Win32Desktop final : public ui::Desktop {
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

  // The modal windows running now, outermost first.
  const std::vector<Win32Window*>& running() const { return running_; }

 private:
  enum class Chooser { kOpen, kSave };
  std::optional<std::string> Choose(std::string_view title, std::string_view filter, Chooser kind);
  // After a box or the chooser: the busy cursor again while a command runs.
  void BusyAgain() const;
  static HWND HwndOf(ui::Window* window);

  std::vector<Win32Window*> running_;
};

}  // namespace orv::gui_win32
