/*
 * Runs dialogs and desktop requests in memory, with scripts in place of a user. A HeadlessWindow
 * copies its starting state from a template; a user action such as Click first checks that the
 * control can take it, then changes the state, and then calls the handler, which may call back
 * into the window. HeadlessDesktop logs boxes, beeps, choosers, documents and modal runs in one
 * transcript and draws its replies from queues, which must be filled before the request comes.
 * Template and handler are held by reference and must outlive the window.
 */
#include "ui/headless.h"

#include "ui/utf8.h"

namespace orv::ui {

using resources::Control;
using resources::ControlKind;

namespace {

// Fills what both kinds of message box share. The answer is set later by ShowMessageBox, and a
// null owner becomes 0.
DesktopEvent MessageBoxEvent(Window* owner, std::string_view text, std::string_view caption,
                             Buttons buttons) {
  DesktopEvent event;
  event.kind = DesktopEvent::Kind::kMessageBox;
  event.caption = std::string(caption);
  event.text = std::string(text);
  event.owner = owner == nullptr ? 0 : owner->TemplateId();
  event.buttons = buttons;
  return event;
}

}  // namespace

HeadlessWindow::HeadlessWindow(const resources::DialogTemplate& dialog, DialogHandler& handler)
    : template_(dialog), handler_(handler) {
  for (const Control& control : dialog.controls) {
    // Controls with this id get no state, so Find returns nullptr for it, setters ignore it and
    // user actions on it return false.
    if (control.id == resources::kStatic) continue;
    ControlState& state = controls_[control.id];
    // Points into the template's own control list, which must therefore stay in place while the
    // window lives.
    state.control = &control;
    state.text = std::string(control.caption);
    state.enabled = (control.flags & resources::kDisabled) == 0;
    state.visible = (control.flags & resources::kHidden) == 0;
  }
  if (dialog.menu != nullptr) {
    for (const resources::MenuEntry& entry : dialog.menu->entries) {
      // Bar entries that are commands themselves are kept apart from menu items: they have no
      // checked or grayed state. An id of 0 is no command in either list.
      if (entry.command_id != 0) bar_commands_[entry.command_id] = true;
      for (const resources::MenuItem& item : entry.items) {
        if (item.id != 0) menu_[item.id].grayed = item.grayed;
      }
    }
  }
}

// Separate from the constructor so that OnInit gets a fully built window; RunModal and Open call
// it once, right after construction.
void HeadlessWindow::Init() { handler_.OnInit(*this); }

HeadlessWindow::ControlState* HeadlessWindow::Find(int id) {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

const HeadlessWindow::ControlState* HeadlessWindow::Find(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

std::string HeadlessWindow::ItemText(int id, std::size_t max_chars) const {
  const ControlState* state = Find(id);
  return state == nullptr ? std::string() : Utf8Prefix(state->text, max_chars);
}

void HeadlessWindow::SetItemText(int id, std::string_view text) {
  ControlState* state = Find(id);
  // Equal text ends here without a command, so a handler that writes the same text back from
  // OnCommand does not recurse.
  if (state == nullptr || state->text == text) return;
  state->text = std::string(text);
  if (state->control->kind == ControlKind::kComboBox) {
    // The selection follows the text: it becomes the index of an equal item, the last one if there
    // are duplicates, or kNoSelection if none matches.
    state->selection = kNoSelection;
    for (std::size_t i = 0; i < state->items.size(); ++i) {
      if (state->items[i] == text) state->selection = static_cast<int>(i);
    }
  }
  // Sent after the state is updated, so the handler reads the new text. It fires for text set by
  // the program as well as by Type.
  if ((state->control->flags & resources::kNotifyChange) != 0) handler_.OnCommand(*this, id);
}

void HeadlessWindow::EnableItem(int id, bool enabled) {
  if (ControlState* state = Find(id)) state->enabled = enabled;
}

bool HeadlessWindow::IsItemEnabled(int id) const {
  const ControlState* state = Find(id);
  return state != nullptr && state->enabled;
}

void HeadlessWindow::CheckItem(int id, bool checked) {
  if (ControlState* state = Find(id)) state->checked = checked;
}

bool HeadlessWindow::IsItemChecked(int id) const {
  const ControlState* state = Find(id);
  return state != nullptr && state->checked;
}

void HeadlessWindow::ComboAdd(int id, std::string_view text) {
  ControlState* state = Find(id);
  if (state == nullptr || state->control->kind != ControlKind::kComboBox) return;
  int position = static_cast<int>(state->items.size());
  if ((state->control->flags & resources::kSorted) != 0) {
    position = SortedInsertPosition(state->items, text);
  }
  state->items.insert(state->items.begin() + position, std::string(text));
  // Keeps the same item selected when the new one lands at or before it: with item 1 selected, an
  // insert at 1 moves the selection to 2.
  if (state->selection >= position) ++state->selection;
}

void HeadlessWindow::ComboSelect(int id, int index) {
  ControlState* state = Find(id);
  if (state == nullptr || state->control->kind != ControlKind::kComboBox) return;
  // An index out of range is the way to clear the box: both selection and text go. No command is
  // sent in either case.
  if (index < 0 || index >= static_cast<int>(state->items.size())) {
    state->selection = kNoSelection;
    state->text.clear();
    return;
  }
  state->selection = index;
  state->text = state->items[static_cast<std::size_t>(index)];
}

int HeadlessWindow::ComboSelection(int id) const {
  const ControlState* state = Find(id);
  return state == nullptr ? kNoSelection : state->selection;
}

void HeadlessWindow::CheckMenuItem(int id, bool checked) {
  auto it = menu_.find(id);
  if (it != menu_.end()) it->second.checked = checked;
}

bool HeadlessWindow::IsMenuItemChecked(int id) const {
  auto it = menu_.find(id);
  return it != menu_.end() && it->second.checked;
}

bool HeadlessWindow::IsMenuItemGrayed(int id) const {
  auto it = menu_.find(id);
  return it != menu_.end() && it->second.grayed;
}

void HeadlessWindow::End(int result) {
  // The first result stands; a later End, such as the fallback in RunModal, cannot replace it.
  if (ended_) return;
  ended_ = true;
  result_ = result;
}

// The common gate for Click, Type, TypeCombo and PickCombo. It accepts the nullptr that Find gives
// for an unknown id, and refuses everything once the window has ended.
bool HeadlessWindow::Usable(const ControlState* state) const {
  return !ended_ && state != nullptr && state->enabled && state->visible;
}

// Changes the check or radio state before the command goes out, so the handler sees the new value.
// True means the command was delivered, whatever the handler did with it.
bool HeadlessWindow::Click(int id) {
  ControlState* state = Find(id);
  if (!Usable(state)) return false;
  switch (state->control->kind) {
    case ControlKind::kCheckBox:
      state->checked = !state->checked;
      break;
    case ControlKind::kRadioButton:
      // Grouped radios are kept exclusive by the window; the others are
      // checked only by their command.
      if (state->control->radio_group > 0) {
        for (auto& [other_id, other] : controls_) {
          if (other.control->kind == ControlKind::kRadioButton &&
              other.control->radio_group == state->control->radio_group) {
            // One pass checks the clicked radio and clears the others of its group.
            other.checked = other_id == id;
          }
        }
      }
      break;
    case ControlKind::kPushButton:
      break;
    // Other kinds, such as edits and combo boxes, take no click and send no command.
    default:
      return false;
  }
  handler_.OnCommand(*this, id);
  return true;
}

bool HeadlessWindow::ChooseMenu(int id) {
  if (ended_) return false;
  auto item = menu_.find(id);
  bool on_bar = bar_commands_.count(id) != 0;
  // The grayed state matters only for ids that are not bar commands. The check mark is left to the
  // handler, which sets it through CheckMenuItem.
  if (!on_bar && (item == menu_.end() || item->second.grayed)) return false;
  handler_.OnCommand(*this, id);
  return true;
}

bool HeadlessWindow::Type(int id, std::string_view text) {
  ControlState* state = Find(id);
  if (!Usable(state) || state->control->kind != ControlKind::kEdit ||
      (state->control->flags & resources::kReadOnly) != 0) {
    return false;
  }
  std::string typed = (state->control->flags & resources::kDigitsOnly) != 0
                          ? DigitsOnly(text)
                          : std::string(text);
  // Going through SetItemText gives typing the same change notice as program text. True is
  // returned even if the filtered text equals the old one and nothing is sent.
  SetItemText(id, typed);
  return true;
}

bool HeadlessWindow::TypeCombo(int id, std::string_view text) {
  ControlState* state = Find(id);
  if (!Usable(state) || state->control->kind != ControlKind::kComboBox) return false;
  // Written directly instead of through SetItemText, so typing into a combo box sends no command,
  // even with kNotifyChange.
  state->text = std::string(text);
  state->selection = kNoSelection;
  for (std::size_t i = 0; i < state->items.size(); ++i) {
    if (state->items[i] == text) state->selection = static_cast<int>(i);
  }
  return true;
}

bool HeadlessWindow::PickCombo(int id, int index) {
  ControlState* state = Find(id);
  if (!Usable(state) || state->control->kind != ControlKind::kComboBox) return false;
  // Refused here because ComboSelect would take a bad index as a request to clear the box.
  if (index < 0 || index >= static_cast<int>(state->items.size())) return false;
  ComboSelect(id, index);
  return true;
}

// Checks only that the window is still open: the id need not belong to a control, and a disabled
// control does not block it.
void HeadlessWindow::Command(int id) {
  if (!ended_) handler_.OnCommand(*this, id);
}

std::string HeadlessWindow::Text(int id) const {
  const ControlState* state = Find(id);
  return state == nullptr ? std::string() : state->text;
}

bool HeadlessWindow::IsVisible(int id) const {
  const ControlState* state = Find(id);
  return state != nullptr && state->visible;
}

std::vector<std::string> HeadlessWindow::ComboItems(int id) const {
  const ControlState* state = Find(id);
  return state == nullptr ? std::vector<std::string>() : state->items;
}

Answer HeadlessDesktop::MessageBox(Window* owner, std::string_view text,
                                   std::string_view caption, Buttons buttons) {
  return ShowMessageBox(MessageBoxEvent(owner, text, caption, buttons));
}

void HeadlessDesktop::DetailedMessageBox(Window* owner, std::string_view text,
                                         std::string_view caption, std::string_view detail) {
  DesktopEvent event = MessageBoxEvent(owner, text, caption, Buttons::kOk);
  event.detail = std::string(detail);
  // The returned answer is dropped, but the box still uses up a queued one.
  ShowMessageBox(std::move(event));
}

Answer HeadlessDesktop::ShowMessageBox(DesktopEvent event) {
  if (!answers_.empty()) {
    event.answer = answers_.front();
    answers_.pop_front();
  } else if (answerer_) {
    // The answerer sees the event before it joins the transcript, with its answer still at the
    // default kOk.
    event.answer = answerer_(event);
  } else {
    event.answer = Answer::kOk;
  }
  // Applied after the queue is popped: a queued kCancel that meets a box with only OK is consumed,
  // and kOk is recorded and returned.
  if (event.buttons == Buttons::kOk) event.answer = Answer::kOk;
  transcript_.push_back(event);
  return event.answer;
}

void HeadlessDesktop::Beep() {
  DesktopEvent event;
  event.kind = DesktopEvent::Kind::kBeep;
  transcript_.push_back(event);
}

std::optional<std::string> HeadlessDesktop::ChooseFile(std::string_view title,
                                                       std::string_view filter) {
  return Choose(DesktopEvent::Kind::kChooseFile, title, filter);
}

std::optional<std::string> HeadlessDesktop::ChooseSaveFile(std::string_view title,
                                                           std::string_view filter) {
  return Choose(DesktopEvent::Kind::kChooseSaveFile, title, filter);
}

std::optional<std::string> HeadlessDesktop::Choose(DesktopEvent::Kind kind, std::string_view title,
                                                   std::string_view filter) {
  DesktopEvent event;
  event.kind = kind;
  event.caption = std::string(title);
  event.text = std::string(filter);
  transcript_.push_back(event);
  // An empty queue counts as a cancelled chooser, and so does a queued nullopt. The request is
  // already in the transcript, which does not record the chosen path.
  if (chosen_files_.empty()) return std::nullopt;
  std::optional<std::string> path = chosen_files_.front();
  chosen_files_.pop_front();
  return path;
}

bool HeadlessDesktop::OpenDocument(const std::string& path) {
  DesktopEvent event;
  event.kind = DesktopEvent::Kind::kOpenDocument;
  event.text = path;
  transcript_.push_back(event);
  // With no opener set, opening is reported as successful.
  return opener_ ? opener_(path) : true;
}

int HeadlessDesktop::RunModal(const resources::DialogTemplate& dialog, Window* owner,
                              DialogHandler& handler) {
  DesktopEvent event;
  event.kind = DesktopEvent::Kind::kModal;
  event.caption = std::string(dialog.caption);
  event.owner = owner == nullptr ? 0 : owner->TemplateId();
  // Logged before OnInit runs, so anything the dialog shows comes after it in the transcript.
  transcript_.push_back(event);

  HeadlessWindow window(dialog, handler);
  window.Init();
  auto scripts = dialog_scripts_.find(dialog.id);
  // If OnInit already ended the window, the script stays queued for the next run of this template.
  if (!window.ended() && scripts != dialog_scripts_.end() && !scripts->second.empty()) {
    // Taken off the queue before it runs, so a nested run of the same template gets the next
    // script instead of this one again.
    DialogScript script = std::move(scripts->second.front());
    scripts->second.pop_front();
    script(window);
  }
  // The handler gets the chance to close the window itself, perhaps with its own result. If it
  // does not, End forces result 2, so a modal run always returns with the window ended.
  if (!window.ended()) window.Command(2);
  if (!window.ended()) window.End(2);
  return window.result();
}

HeadlessWindow& HeadlessDesktop::Open(const resources::DialogTemplate& dialog,
                                      DialogHandler& handler) {
  // Held by pointer so that the returned reference stays valid when a later Open makes the vector
  // grow.
  open_windows_.push_back(std::make_unique<HeadlessWindow>(dialog, handler));
  HeadlessWindow& window = *open_windows_.back();
  window.Init();
  return window;
}

void HeadlessDesktop::QueueDialogScript(int template_id, DialogScript script) {
  dialog_scripts_[template_id].push_back(std::move(script));
}

// Returns copies in the order shown. Detailed boxes are included, since they carry the same kind.
std::vector<DesktopEvent> HeadlessDesktop::MessageBoxes() const {
  std::vector<DesktopEvent> boxes;
  for (const DesktopEvent& event : transcript_) {
    if (event.kind == DesktopEvent::Kind::kMessageBox) boxes.push_back(event);
  }
  return boxes;
}

}  // namespace orv::ui
