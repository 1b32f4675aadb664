/*
 * Keeps the error and status texts in the shared ShellState and shows them in message boxes or the
 * status field. Failing code stores a text with SetErrorText and then calls ReportFailure. Status
 * output goes to the current window and is skipped when there is none.
 */
#include "shell/shell.h"

#include "resources/control_ids.h"

namespace orv::shell {
namespace {

constexpr std::size_t kStatusBlanks = 80;
// Kept text and blanks together fill at most the 204 characters of a status.
constexpr std::size_t kStatusKeptChars = 204 - kStatusBlanks;

}  // namespace

// Clears the old detail, so SetErrorDetail has to be called after this, not before.
void Shell::SetErrorText(std::string_view text) {
  state_.error_text = std::string(text.substr(0, kErrorTextChars));
  state_.error_detail.clear();
}

void Shell::SetStatusText(std::string_view text) {
  state_.status_text = std::string(text.substr(0, kStatusTextChars));
}

void Shell::ShowStatus() {
  // A progress text ends at its first control or non-ASCII character; the
  // blanks clear what a longer text left in the field.
  std::string shown;
  for (char c : state_.status_text) {
    const auto code = static_cast<unsigned char>(c);
    // Code 127 still passes; an umlaut ends the text.
    if (code < 32 || code > 127) break;
    shown.push_back(c);
  }
  // Only shortens: 130 characters become 124, and 10 stay 10.
  shown.resize(std::min(shown.size(), kStatusKeptChars));
  shown.append(kStatusBlanks, ' ');
  if (state_.current_window == nullptr) return;
  state_.current_window->SetItemText(res::kStatusField, shown);
  state_.current_window->Repaint();
}

// Blanks the field in the main window and, through ShowStatus, in the current one, which may be
// another window. Without a main window the box is still shown, with no owner.
void Shell::ReportFailure() {
  ui::Window* main = state_.main_window;
  if (main != nullptr) {
    main->EnableItem(res::kStatusField, true);
    main->Repaint();
    main->SetItemText(res::kStatusField, " ");
  }
  SetStatusText(" ");
  ShowStatus();
  ShowErrorText(main);
  if (main != nullptr) {
    main->EnableItem(res::kStatusField, false);
    main->Repaint();
  }
}

void Shell::ShowErrorText(ui::Window* owner, std::string_view caption) {
  desktop_.DetailedMessageBox(owner, state_.error_text, caption, state_.error_detail);
}

void Shell::SetStatusField(std::string_view text) {
  if (state_.current_window != nullptr) {
    state_.current_window->SetItemText(res::kStatusField, text);
  }
}

void Shell::EnableStatusField(bool enabled) {
  if (state_.current_window != nullptr) {
    state_.current_window->EnableItem(res::kStatusField, enabled);
  }
}

void Shell::RepaintCurrent() {
  if (state_.current_window != nullptr) state_.current_window->Repaint();
}

// Unlike ReportFailure, this shows no box and leaves status_text as it was.
void Shell::ClearStatusField() {
  SetStatusField(" ");
  EnableStatusField(false);
  RepaintCurrent();
}

void Shell::Message(ui::Window* owner, std::string_view text, std::string_view caption) {
  desktop_.MessageBox(owner, text, caption, ui::Buttons::kOk);
}

}  // namespace orv::shell
