// What the Win32 window tests share: the program on the Win32 layer against
// the emulator on the virtual clock, a watcher that finds the message boxes
// the program shows and presses their buttons, and a driver thread that
// clicks and reads the main window as a user would while the program's
// thread runs it modally.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "gui_win32/win32_desktop.h"
#include "gui_win32/windows_api.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"
#include "support/temp_dir.h"

namespace orv::testing {

// The text of a window or of a dialog's control, in UTF-8.
std::string WindowTextOf(HWND window);
std::string ItemTextOf(HWND dialog, int id);
std::string ClassOf(HWND window);

// Records each message box (and the file chooser) shown on this thread and
// answers it: found when its dialog is initialised, its button clicked.
class MessageBoxWatcher {
 public:
  struct Box {
    std::string caption;
    std::string text;
    std::vector<std::string> buttons;
    std::vector<std::string> file_types;  // the file chooser's
    HWND owner = nullptr;
    // Whether the program's other windows took input while it was up.
    bool others_enabled = false;
    // Where it was on the screen when its button was pressed.
    RECT frame{};
    // Every text of it fits its place in the box's font (nothing clipped).
    bool text_fits = false;
  };

  // `program_windows`: the windows that are not boxes.
  explicit MessageBoxWatcher(std::function<std::vector<HWND>()> program_windows);
  ~MessageBoxWatcher();
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  // The button the next box gets (IDOK without one queued).
  void QueueAnswer(int button_id) { answers_.push_back({button_id, {}}); }
  // The file chooser shown next gets `path` typed in and Open pressed.
  void QueueFileName(const std::string& path) { answers_.push_back({IDOK, path}); }
  const std::vector<Box>& boxes() const { return boxes_; }

 private:
  static LRESULT CALLBACK AfterCall(int code, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK BeforeDispatch(int code, WPARAM wparam, LPARAM lparam);
  // A dialog has its controls and texts: a box of ours to answer?
  void Initialised(HWND window);
  // The box's loop takes the click: it runs, with its owner disabled.
  void Pressing(HWND button);

  std::function<std::vector<HWND>()> program_windows_;
  struct Answer {
    int button;
    std::string file_name;
  };
  std::deque<Answer> answers_;
  std::vector<Box> boxes_;
  std::vector<HWND> box_windows_;  // the window of each box in boxes_
  HHOOK after_call_ = nullptr;
  HHOOK before_dispatch_ = nullptr;
};

// The application on the Win32 desktop, with the emulated adapter on COM1
// and a setup file naming `setup_port`, on the virtual clock unless told.
class Win32Rig {
 public:
  // `devices`: what the Port menu's Devices dialog lists and where it keeps
  // the mapping (none: it says so).
  // `real_ports` serve the COM names without the emulator (none: they fail
  // without a reason).
  explicit Win32Rig(const std::string& setup_port = "COM1", dialogs::DevicesSetup devices = {},
                    sim::TimeBase time_base = sim::TimeBase::kVirtual,
                    platform::SerialPorts* real_ports = nullptr);

  // Runs the main window on this thread while `drive` runs on a thread of
  // its own with the window's handle; returns the window's result. `drive`
  // ends the window (after a failure in it, command 1 does).
  int RunMainWindow(const std::function<void(HWND)>& drive);

  app::Application& app() { return app_; }
  gui_win32::Win32Desktop& desktop() { return desktop_; }
  MessageBoxWatcher& boxes() { return watcher_; }
  sim::SimulatedMachine& machine() { return machine_; }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  sim::SimulatedMachine machine_;
  gui_win32::Win32Desktop desktop_;
  app::Application app_;
  MessageBoxWatcher watcher_;
};

// Repaints the window and saves it, frame and all, as a 24-bit BMP.
bool SaveWindowPicture(HWND window, const std::string& path);

// From the driver thread: clicks a control of the dialog and returns when
// the command it ran has ended (false when it did not in time).
bool ClickAndWait(HWND dialog, int id);

// What the driver thread saw of a window while one of its commands ran.
struct CommandWatch {
  bool ended = false;
  double seconds = 0;  // from the command's start to its end
  // Of that, while a box or the chooser was up (the user's turn).
  double user_seconds = 0;
  // Looks at the window while the command did not wait for the user.
  int samples = 0;
  // Of those, with the busy cursor over the window (the mouse is put there).
  int busy_cursor = 0;
  // Of those, where the screen showed the window otherwise than before the
  // command (outside the control that changes and the one with the focus):
  // blank or stale parts.
  int unpainted = 0;
};

// From the driver thread: once the window is up, runs menu command `id` of
// `dialog` (as the menu does) and looks at the screen every `period_ms`
// until it has ended, except while a box or the file chooser is up (the
// window is disabled) and for 300 ms after it has gone. `changing` (a
// control id, 0: none) is left out of the comparison. With
// ORVENTA_WATCH_DIR set, the picture before and the first that differ are
// saved there as BMP files.
CommandWatch WatchCommand(HWND dialog, int id, int changing, DWORD period_ms);

}  // namespace orv::testing
