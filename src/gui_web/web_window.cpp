/*
 * Keeps one dialog window in step with its counterpart in the page and runs the handler's
 * commands. The constructor sends the whole template to the page, Init lets the handler fill the
 * controls before the window is shown, and RunUntilEnded then fetches one command at a time until
 * End has set its flag. Texts, check marks and enabled states of controls are read back from the
 * page, while combo lists and menu check marks are held here and pushed out.
 */
#include "gui_web/web_window.h"

#include <cstdlib>
#include <string>

#include "gui_web/dom.h"
#include "ui/handler_call.h"
#include "ui/utf8.h"

namespace orv::gui_web {
namespace {

using resources::Control;
using resources::ControlKind;

bool Has(const Control& control, unsigned flag) {
  return (control.flags & flag) != 0;
}

// Null and an empty string both come back as an empty string; the page's buffer is freed after the
// copy.
std::string Owned(char* text) {
  if (text == nullptr) return {};
  std::string copy(text);
  std::free(text);
  return copy;
}

}  // namespace

// The template and the handler are kept by reference, so both must outlive the window.
WebWindow::WebWindow(const resources::DialogTemplate& dialog, ui::DialogHandler& handler,
                     const WebWindow* owner)
    : template_(dialog), handler_(handler) {
  const std::string caption(dialog.caption);
  handle_ = orv_ui_create_window(caption.c_str(), dialog.width, dialog.height,
                                 owner != nullptr ? owner->handle() : 0, dialog.centered ? 1 : 0);
  if (dialog.menu != nullptr) {
    for (const resources::MenuEntry& entry : dialog.menu->entries) {
      // Items carry no parent: the page puts them into the last drop-down added, so each entry
      // must go out before its own items.
      orv_ui_add_menu_entry(handle_, std::string(entry.title).c_str(), entry.command_id);
      for (const resources::MenuItem& item : entry.items) {
        orv_ui_add_menu_item(handle_, item.id, std::string(item.text).c_str(), item.grayed ? 1 : 0);
      }
    }
  }
  for (const Control& control : dialog.controls) {
    orv_ui_add_control(handle_, control.id, static_cast<int>(control.kind),
                       std::string(control.caption).c_str(), control.rect.x, control.rect.y,
                       control.rect.width, control.rect.height, control.flags,
                       control.radio_group);
    // Creates the empty list, so that ComboSelect and ComboSelection know the id as a combo box
    // before anything is added.
    if (control.kind == ControlKind::kComboBox) combo_items_[control.id];
  }
}

WebWindow::~WebWindow() { orv_ui_destroy_window(handle_); }

void WebWindow::Init() {
  {
    // The inner scope ends the busy mark before the window is shown.
    ui::HandlerCall busy(busy_depth_);
    handler_.OnInit(*this);
  }
  orv_ui_show_window(handle_);
}

void WebWindow::RunUntilEnded() {
  // End only sets a flag, so the loop stops after the running OnCommand has returned.
  while (!ended_) {
    const int id = orv_ui_next_command(handle_);
    if (busy_depth_ == 0 && !ended_) RunHandler(id);
  }
}

void WebWindow::RunHandler(int id) {
  ui::HandlerCall busy(busy_depth_);
  handler_.OnCommand(*this, id);
}

// The id kStatic finds nothing, so callers treat it like an id that is not in the template.
const Control* WebWindow::Find(int id) const {
  return id == resources::kStatic ? nullptr : resources::FindControl(template_, id);
}

std::string WebWindow::Text(int id) const { return Owned(orv_ui_get_text(handle_, id)); }

void WebWindow::SetText(int id, const std::string& text) {
  orv_ui_set_text(handle_, id, text.c_str());
}

std::string WebWindow::ItemText(int id, std::size_t max_chars) const {
  if (Find(id) == nullptr) return {};
  return ui::Utf8Prefix(Text(id), max_chars);
}

void WebWindow::SetItemText(int id, std::string_view text) {
  const Control* control = Find(id);
  if (control == nullptr) return;
  const std::string value(text);
  if (control->kind == ControlKind::kEdit) {
    // An unchanged text runs no command. This also stops the recursion when a handler answers an
    // edit's change by setting the same text again.
    if (Text(id) == value) return;
    SetText(id, value);
    // Runs directly, even inside another handler call, so the nested command is finished before
    // SetItemText returns.
    if (Has(*control, resources::kNotifyChange)) RunHandler(id);
    return;
  }
  SetText(id, value);
}

void WebWindow::EnableItem(int id, bool enabled) {
  if (Find(id) != nullptr) orv_ui_enable(handle_, id, enabled ? 1 : 0);
}

bool WebWindow::IsItemEnabled(int id) const {
  return Find(id) != nullptr && orv_ui_is_enabled(handle_, id) != 0;
}

void WebWindow::CheckItem(int id, bool checked) {
  const Control* control = Find(id);
  if (control == nullptr || (control->kind != ControlKind::kCheckBox &&
                             control->kind != ControlKind::kRadioButton)) {
    return;
  }
  orv_ui_check(handle_, id, checked ? 1 : 0);
}

bool WebWindow::IsItemChecked(int id) const {
  return Find(id) != nullptr && orv_ui_is_checked(handle_, id) != 0;
}

// Returns false, with no command run, for an ended window, an unknown, disabled or hidden control,
// or a kind that cannot be clicked.
bool WebWindow::Click(int id) {
  const Control* control = Find(id);
  if (ended_ || control == nullptr || orv_ui_is_enabled(handle_, id) == 0 ||
      orv_ui_is_visible(handle_, id) == 0) {
    return false;
  }
  switch (control->kind) {
    case ControlKind::kPushButton:
      break;
    case ControlKind::kCheckBox:
      // The box is toggled before the command runs, so the handler already reads the new state.
      orv_ui_check(handle_, id, IsItemChecked(id) ? 0 : 1);
      break;
    case ControlKind::kRadioButton:
      // A radio outside a group (radio_group 0) keeps the mark the program gave it; only the
      // command runs.
      if (control->radio_group > 0) orv_ui_check(handle_, id, 1);
      break;
    default:
      return false;
  }
  RunHandler(id);
  return true;
}

// Sends the whole list each time, joined by '\n': "A" and "B" go out as "A\nB".
void WebWindow::ShowComboItems(int id) {
  std::string joined;
  for (const std::string& item : combo_items_[id]) {
    if (!joined.empty()) joined += '\n';
    joined += item;
  }
  orv_ui_set_combo_items(handle_, id, joined.c_str());
}

void WebWindow::ComboAdd(int id, std::string_view text) {
  const Control* control = Find(id);
  if (control == nullptr || control->kind != ControlKind::kComboBox) return;
  std::vector<std::string>& items = combo_items_[id];
  // An unsorted list of two items gets the new one at position 2, its end. In a sorted list an
  // insertion can shift the indexes of later items.
  const int position = Has(*control, resources::kSorted)
                           ? ui::SortedInsertPosition(items, text)
                           : static_cast<int>(items.size());
  items.insert(items.begin() + position, std::string(text));
  ShowComboItems(id);
}

void WebWindow::ComboSelect(int id, int index) {
  auto items = combo_items_.find(id);
  if (items == combo_items_.end()) return;
  const bool in_range = index >= 0 && index < static_cast<int>(items->second.size());
  // An index out of range, such as -1, clears the field.
  SetText(id, in_range ? items->second[static_cast<std::size_t>(index)] : std::string());
}

// The selection is not stored but found by comparing the field's text with the list. Text that
// equals an item therefore counts as selecting it, and of duplicates the first wins: after
// ComboSelect(id, 1) on "A", "A" the result is 0.
int WebWindow::ComboSelection(int id) const {
  auto items = combo_items_.find(id);
  if (items == combo_items_.end()) return ui::kNoSelection;
  const std::string text = Text(id);
  for (std::size_t i = 0; i < items->second.size(); ++i) {
    if (items->second[i] == text) return static_cast<int>(i);
  }
  return ui::kNoSelection;
}

void WebWindow::CheckMenuItem(int id, bool checked) {
  auto item = menu_checks_.find(id);
  // The first use of an id checks it against the drop-down items and then records it; later calls
  // skip the search. Separators (id 0) and commands on the bar itself are not accepted.
  if (item == menu_checks_.end()) {
    if (template_.menu == nullptr) return;
    bool known = false;
    for (const resources::MenuEntry& entry : template_.menu->entries) {
      for (const resources::MenuItem& menu_item : entry.items) known |= menu_item.id == id && id != 0;
    }
    if (!known) return;
    item = menu_checks_.emplace(id, false).first;
  }
  item->second = checked;
  orv_ui_check_menu_item(handle_, id, checked ? 1 : 0);
}

bool WebWindow::IsMenuItemChecked(int id) const {
  auto item = menu_checks_.find(id);
  return item != menu_checks_.end() && item->second;
}

void WebWindow::Repaint() { orv_ui_repaint(); }

void WebWindow::End(int result) {
  // The first result stands; later calls change nothing.
  if (ended_) return;
  ended_ = true;
  end_result_ = result;
}

}  // namespace orv::gui_web
