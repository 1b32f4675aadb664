// The desktop the application talks to on the command line: everything goes
// to the headless desktop, and each time the logic lets the windows repaint
// during a long wait, a hook runs (the update's progress display).
#pragma once

#include <functional>
#include <utility>

#include "ui/headless.h"

namespace orv::cli {

class ForwardingDesktop final : public ui::Desktop {
 public:
  explicit ForwardingDesktop(ui::HeadlessDesktop& target) : target_(target) {}

  void SetPaintHook(std::function<void()> hook) { paint_hook_ = std::move(hook); }

  ui::Answer MessageBox(ui::Window* owner, std::string_view text, std::string_view caption,
                        ui::Buttons buttons) override {
    return target_.MessageBox(owner, text, caption, buttons);
  }
  void DetailedMessageBox(ui::Window* owner, std::string_view text, std::string_view caption,
                          std::string_view detail) override {
    target_.DetailedMessageBox(owner, text, caption, detail);
  }
  void Beep() override { target_.Beep(); }
  std::optional<std::string> ChooseFile(std::string_view title, std::string_view filter) override {
    return target_.ChooseFile(title, filter);
  }
  std::optional<std::string> ChooseSaveFile(std::string_view title,
                                            std::string_view filter) override {
    return target_.ChooseSaveFile(title, filter);
  }
  bool OpenDocument(const std::string& path) override { return target_.OpenDocument(path); }
  int RunModal(const resources::DialogTemplate& dialog, ui::Window* owner,
               ui::DialogHandler& handler) override {
    return target_.RunModal(dialog, owner, handler);
  }
  void KeepPainting() override {
    target_.KeepPainting();
    if (paint_hook_) paint_hook_();
  }

 private:
  ui::HeadlessDesktop& target_;
  std::function<void()> paint_hook_;
};

}  // namespace orv::cli
