/*
 * Passes the program's desktop requests to the page's C calls and turns the answers back into C++
 * types. Text goes out as null-terminated copies that live until the call returns, and strings
 * that come back are copied and freed here. A modal window lives on the stack of RunModal, which
 * returns only after the handler has ended it.
 */
#include "gui_web/web_desktop.h"

#include <cstdlib>
#include <string>

#include "gui_web/dom.h"
#include "gui_web/web_window.h"

namespace orv::gui_web {
namespace {

// Null becomes nullopt, so a cancelled choice stays distinct from an empty string.
std::optional<std::string> Owned(char* text) {
  if (text == nullptr) return std::nullopt;
  std::string copy(text);
  std::free(text);
  return copy;
}

}  // namespace

// A null window, or one that is not a WebWindow, gives 0, which the page takes as no owner.
int WebDesktop::HandleOf(ui::Window* window) {
  auto* web = dynamic_cast<WebWindow*>(window);
  return web == nullptr ? 0 : web->handle();
}

ui::Answer WebDesktop::MessageBox(ui::Window* owner, std::string_view text,
                                  std::string_view caption, ui::Buttons buttons) {
  const int answer = orv_ui_message_box(HandleOf(owner), std::string(text).c_str(),
                                        std::string(caption).c_str(),
                                        buttons == ui::Buttons::kOkCancel ? 1 : 0, "");
  // Without a Cancel button even an answer of 2 gives kOk; with one, anything but 1 is kCancel.
  return buttons == ui::Buttons::kOkCancel && answer != 1 ? ui::Answer::kCancel : ui::Answer::kOk;
}

void WebDesktop::DetailedMessageBox(ui::Window* owner, std::string_view text,
                                    std::string_view caption, std::string_view detail) {
  orv_ui_message_box(HandleOf(owner), std::string(text).c_str(), std::string(caption).c_str(), 0,
                     std::string(detail).c_str());
}

void WebDesktop::Beep() { orv_ui_beep(); }

std::optional<std::string> WebDesktop::ChooseFile(std::string_view title,
                                                  std::string_view filter) {
  return Owned(orv_ui_choose_file(std::string(title).c_str(), std::string(filter).c_str()));
}

std::optional<std::string> WebDesktop::ChooseSaveFile(std::string_view title,
                                                      std::string_view filter) {
  return Owned(orv_ui_choose_save_file(std::string(title).c_str(), std::string(filter).c_str()));
}

bool WebDesktop::OpenDocument(const std::string& path) {
  return orv_ui_open_document(path.c_str()) != 0;
}

int WebDesktop::RunModal(const resources::DialogTemplate& dialog, ui::Window* owner,
                         ui::DialogHandler& handler) {
  WebWindow window(dialog, handler, dynamic_cast<WebWindow*>(owner));
  // If OnInit already ends the window, RunUntilEnded returns without waiting for a command.
  window.Init();
  window.RunUntilEnded();
  return window.end_result();
}

void WebDesktop::KeepPainting() { orv_ui_yield(); }

}  // namespace orv::gui_web
