// A desktop for the fuzz targets: message boxes are counted and answered
// with OK, nothing is kept, so memory stays flat over millions of runs.
#pragma once

#include "ui/desktop.h"

namespace orv::fuzz {

class QuietDesktop final : public ui::Desktop {
 public:
  ui::Answer MessageBox(ui::Window*, std::string_view, std::string_view, ui::Buttons) override {
    ++message_boxes_;
    return ui::Answer::kOk;
  }
  void DetailedMessageBox(ui::Window*, std::string_view, std::string_view,
                          std::string_view) override {
    ++message_boxes_;
  }
  void Beep() override {}
  std::optional<std::string> ChooseFile(std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseSaveFile(std::string_view, std::string_view) override {
    return std::nullopt;
  }
  bool OpenDocument(const std::string&) override { return false; }
  int RunModal(const resources::DialogTemplate&, ui::Window*, ui::DialogHandler&) override {
    return 0;
  }
  void KeepPainting() override {}

  int message_boxes() const { return message_boxes_; }

 private:
  int message_boxes_ = 0;
};

}  // namespace orv::fuzz
