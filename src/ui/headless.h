// The headless window layer: every control's state in memory, every message
// box in a transcript, answers from a script. Tests and the command line
// drive the very same logic as the window program through it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resources/dialog_template.h"
#include "ui/desktop.h"
#include "ui/window.h"

namespace orv::ui {

class HeadlessDesktop;

class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(const resources::DialogTemplate& dialog, DialogHandler& handler);

  // Window.
  int TemplateId() const override { return template_.id; }
  std::string ItemText(int id, std::size_t max_chars) const override;
  void SetItemText(int id, std::string_view text) override;
  void EnableItem(int id, bool enabled) override;
  bool IsItemEnabled(int id) const override;
  void CheckItem(int id, bool checked) override;
  bool IsItemChecked(int id) const override;
  bool Click(int id) override;  // button, check box, radio
  void ComboAdd(int id, std::string_view text) override;
  void ComboSelect(int id, int index) override;
  int ComboSelection(int id) const override;
  void CheckMenuItem(int id, bool checked) override;
  bool IsMenuItemChecked(int id) const override;
  void Repaint() override { ++repaints_; }
  void End(int result) override;

  // What a user does. Each returns false when the control would not take
  // the action (missing, hidden, disabled, read-only, grayed).
  bool ChooseMenu(int id);                        // a menu item or bar command
  bool Type(int id, std::string_view text);       // replaces an edit's text
  bool TypeCombo(int id, std::string_view text);  // types into a combo's edit
  bool PickCombo(int id, int index);              // picks from a combo's list
  // Runs a command as the window system would deliver it (Escape: 2).
  void Command(int id);

  // What a user sees.
  std::string Text(int id) const;
  bool IsVisible(int id) const;
  std::vector<std::string> ComboItems(int id) const;
  bool IsMenuItemGrayed(int id) const;
  bool ended() const { return ended_; }
  int result() const { return result_; }
  int repaints() const { return repaints_; }
  const resources::DialogTemplate& dialog() const { return template_; }

  void Init();

 private:
  struct ControlState {
    const resources::Control* control = nullptr;
    std::string text;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    std::vector<std::string> items;
    int selection = kNoSelection;
  };
  struct MenuState {
    bool checked = false;
    bool grayed = false;
  };

  ControlState* Find(int id);
  const ControlState* Find(int id) const;
  bool Usable(const ControlState* state) const;

  const resources::DialogTemplate& template_;
  DialogHandler& handler_;
  std::map<int, ControlState> controls_;
  std::map<int, MenuState> menu_;
  std::map<int, bool> bar_commands_;
  bool ended_ = false;
  int result_ = 0;
  int repaints_ = 0;
};

// One thing the desktop was asked to show or do.
struct DesktopEvent {
  enum class Kind { kMessageBox, kBeep, kChooseFile, kChooseSaveFile, kOpenDocument, kModal };
  Kind kind = Kind::kMessageBox;
  std::string caption;  // message box caption; chooser title
  std::string text;     // message box text; chooser filter; document path
  int owner = 0;        // owner's template id; 0 = no owner
  Buttons buttons = Buttons::kOk;
  Answer answer = Answer::kOk;
  std::string detail;  // message box: why, beside the text; "" for none
};

class HeadlessDesktop final : public Desktop {
 public:
  using DialogScript = std::function<void(HeadlessWindow&)>;
  using Answerer = std::function<Answer(const DesktopEvent&)>;

  // Desktop.
  Answer MessageBox(Window* owner, std::string_view text, std::string_view caption,
                    Buttons buttons) override;
  void DetailedMessageBox(Window* owner, std::string_view text, std::string_view caption,
                          std::string_view detail) override;
  void Beep() override;
  std::optional<std::string> ChooseFile(std::string_view title, std::string_view filter) override;
  std::optional<std::string> ChooseSaveFile(std::string_view title,
                                            std::string_view filter) override;
  bool OpenDocument(const std::string& path) override;
  int RunModal(const resources::DialogTemplate& dialog, Window* owner,
               DialogHandler& handler) override;
  void KeepPainting() override { ++paint_pumps_; }

  // Opens a window without running it modally, for tests and the command
  // line to drive with its user actions. The window lives until the desktop.
  HeadlessWindow& Open(const resources::DialogTemplate& dialog, DialogHandler& handler);

  // Script. Message boxes without a queued answer are answered by the
  // answerer when one is set, else with OK.
  void QueueAnswer(Answer answer) { answers_.push_back(answer); }
  void SetAnswerer(Answerer answerer) { answerer_ = std::move(answerer); }
  // The answers of both choosers, in turn.
  void QueueChosenFile(std::optional<std::string> path) { chosen_files_.push_back(path); }
  // What the user does in the next modal run of `template_id`; without a
  // script (or when the script leaves it open) the dialog gets command 2.
  void QueueDialogScript(int template_id, DialogScript script);
  void SetDocumentOpener(std::function<bool(const std::string&)> opener) {
    opener_ = std::move(opener);
  }

  const std::vector<DesktopEvent>& transcript() const { return transcript_; }
  std::vector<DesktopEvent> MessageBoxes() const;
  void ClearTranscript() { transcript_.clear(); }
  int paint_pumps() const { return paint_pumps_; }

 private:
  std::optional<std::string> Choose(DesktopEvent::Kind kind, std::string_view title,
                                    std::string_view filter);
  // Answers the box from the script and keeps it in the transcript.
  Answer ShowMessageBox(DesktopEvent event);

  std::vector<DesktopEvent> transcript_;
  std::deque<Answer> answers_;
  Answerer answerer_;
  std::deque<std::optional<std::string>> chosen_files_;
  std::map<int, std::deque<DialogScript>> dialog_scripts_;
  std::function<bool(const std::string&)> opener_;
  std::vector<std::unique_ptr<HeadlessWindow>> open_windows_;
  int paint_pumps_ = 0;
};

}  // namespace orv::ui
