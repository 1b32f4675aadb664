// The desktop services the logic uses besides its windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/window.h"

namespace orv::resources {
struct DialogTemplate;
}

namespace orv::ui {

enum class Buttons { kOk, kOkCancel };
// What a message box returns, with the classic values.
enum class Answer : int { kOk = 1, kCancel = 2 };

// Runs a modal window's commands. Both calls run on the one UI thread.
class DialogHandler {
 public:
  virtual ~DialogHandler() = default;
  virtual void OnInit(Window& window) = 0;
  virtual void OnCommand(Window& window, int id) = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // owner == nullptr: a box of its own, owned by no window.
  virtual Answer MessageBox(Window* owner, std::string_view text, std::string_view caption,
                            Buttons buttons) = 0;
  // A box with one OK button that shows `detail` beside its text: why the
  // failure happened, in words a user can act on. An empty detail gives the
  // plain box.
  virtual void DetailedMessageBox(Window* owner, std::string_view text, std::string_view caption,
                                  std::string_view detail) = 0;
  virtual void Beep() = 0;
  // The file-open chooser; nullopt when cancelled or nothing was chosen.
  // `filter` is one pattern ("*.upd") or several separated by ";;"
  // ("*.json;;*"), each an entry of the chooser's list of types, the first
  // one chosen.
  virtual std::optional<std::string> ChooseFile(std::string_view title,
                                                std::string_view filter) = 0;
  // The file-save chooser; a name typed without an extension gets the first
  // pattern's ("*.json": ".json"), and it asks before a file is replaced.
  // nullopt when cancelled.
  virtual std::optional<std::string> ChooseSaveFile(std::string_view title,
                                                    std::string_view filter) = 0;
  // Opens a document with the desktop's viewer (never through a shell).
  virtual bool OpenDocument(const std::string& path) = 0;
  // Builds a window from the template and runs it modally; returns the
  // result it was ended with.
  virtual int RunModal(const resources::DialogTemplate& dialog, Window* owner,
                       DialogHandler& handler) = 0;
  // Lets the windows repaint while a command waits on the controller. Takes
  // no user input and no close request.
  virtual void KeepPainting() = 0;
};

}  // namespace orv::ui
