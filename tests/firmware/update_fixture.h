// The firmware tests' fixture: the rig with update files in its start
// directory, a record of what the StatusField showed, and helpers that make
// and compare images.
#pragma once

#include <string>
#include <vector>

#include "firmware/update_packer.h"
#include "sim/boot_loader.h"
#include "support/open_files.h"
#include "support/rig.h"

namespace orv::testing {

// Passes everything to the main window and keeps every StatusField text.
class StatusRecorder final : public ui::Window {
 public:
  explicit StatusRecorder(ui::HeadlessWindow& window) : window_(window) {}

  int TemplateId() const override { return window_.TemplateId(); }
  std::string ItemText(int id, std::size_t max_chars) const override {
    return window_.ItemText(id, max_chars);
  }
  void SetItemText(int id, std::string_view text) override;
  void EnableItem(int id, bool enabled) override { window_.EnableItem(id, enabled); }
  bool IsItemEnabled(int id) const override { return window_.IsItemEnabled(id); }
  void CheckItem(int id, bool checked) override { window_.CheckItem(id, checked); }
  bool IsItemChecked(int id) const override { return window_.IsItemChecked(id); }
  bool Click(int id) override { return window_.Click(id); }
  void ComboAdd(int id, std::string_view text) override { window_.ComboAdd(id, text); }
  void ComboSelect(int id, int index) override { window_.ComboSelect(id, index); }
  int ComboSelection(int id) const override { return window_.ComboSelection(id); }
  void CheckMenuItem(int id, bool checked) override { window_.CheckMenuItem(id, checked); }
  bool IsMenuItemChecked(int id) const override { return window_.IsMenuItemChecked(id); }
  void Repaint() override { window_.Repaint(); }
  void End(int result) override { window_.End(result); }

  // Texts in order, trailing blanks dropped; repeats of the same text kept.
  const std::vector<std::string>& texts() const { return texts_; }
  void Clear() { texts_.clear(); }

 private:
  ui::HeadlessWindow& window_;
  std::vector<std::string> texts_;
};

class UpdateRig {
 public:
  explicit UpdateRig(RigOptions options = {});

  Rig& rig() { return rig_; }
  sim::Controller& controller() { return rig_.controller(); }
  sim::BootLoader& boot_loader() { return rig_.controller().boot_loader(); }
  ui::HeadlessDesktop& desktop() { return rig_.desktop(); }

  // Writes a file into the start directory; returns its path.
  std::string Write(const std::string& name, const std::string& bytes);
  std::string File(const std::string& name) const { return rig_.dir().File(name); }
  bool Exists(const std::string& name) const;

  // "Open Update File" with `path` chosen in the chooser.
  void RunUpdate(const std::string& path);
  // Message boxes since the last run, as "caption|text".
  std::vector<std::string> Boxes();
  const std::vector<std::string>& statuses() const { return recorder_.texts(); }
  std::string StatusText();
  bool StatusEnabled();
  int version_word() { return rig_.app().state().form.version_word; }

 private:
  Rig rig_;
  StatusRecorder recorder_;
};

// `count` bytes from `first` on, each a function of its address and `salt`.
firmware::FirmwareImage TestImage(std::uint16_t first, int count, int salt = 0);
// A scrambled file of the given record lines (each of nine characters),
// built here on its own from the format's constants.
std::string ScrambleLines(const std::vector<std::string>& lines, int controller_type);
// Where the flash differs from the image ("" when it holds every byte).
std::string FlashMismatch(const sim::Flash& flash, const firmware::FirmwareImage& image);

}  // namespace orv::testing
