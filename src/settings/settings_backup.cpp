/*
 * Saves the settings form to a JSON file and fills it from one. Save runs ReadForm and writes the
 * text; Load parses the file, turns it into a checked SettingsEdit and only then lets
 * ApplySettingsEdit work on the window. Both first require a Read and take from the state of the
 * Write button whether the form shows the main settings or a model memory. A cancelled file dialog
 * ends either command without a message.
 */
#include "settings/settings_backup.h"

#include <fstream>
#include <optional>
#include <string>

#include "resources/control_ids.h"
#include "settings/form_reader.h"
#include "settings/form_writer.h"
#include "settings/settings_edit.h"
#include "settings/settings_texts.h"

namespace orv::settings {
namespace {

constexpr const char* kSaveTitle = "Save Settings As";
constexpr const char* kLoadTitle = "Load Settings";
constexpr const char* kFilter = "*.json";
// Settings files first, and any other file (one `orventa read --json` wrote).
constexpr const char* kLoadFilter = "*.json;;*";
constexpr const char* kErrorCaption = "Error";
constexpr const char* kNotSaved = "Settings not saved:\n";
constexpr const char* kNotLoaded = "Settings not loaded:\n";
constexpr const char* kLoadedInPart = "Settings loaded only in part:\n";

// After a model memory's Read the form shows that memory: the main-only
// fields are disabled and so is Write.
FormSource Shown(const ui::Window& window) {
  return window.IsItemEnabled(res::kWriteButton) ? FormSource::kMainSettings
                                                 : FormSource::kModelMemory;
}

}  // namespace

bool SettingsBackup::SettingsRead() {
  if (form_.SettingsRead()) return true;
  shell_.Message(nullptr, text::kReadValuesFirst, text::kErrorBang);
  return false;
}

void SettingsBackup::Refuse(const char* what, const std::string& reason) {
  shell_.Message(nullptr, what + reason, kErrorCaption);
}

void SettingsBackup::Save(ui::Window& window) {
  if (!SettingsRead()) return;
  const std::optional<std::string> path = shell_.desktop().ChooseSaveFile(kSaveTitle, kFilter);
  if (!path) return;
  const std::string text = ReadForm(window, Shown(window)).dump(2) + "\n";
  std::ofstream file(*path, std::ios::binary | std::ios::trunc);
  if (file) file << text;
  // Closing flushes the buffered bytes, so a full disk may show up only here; the test below
  // therefore comes after it.
  if (file) file.close();
  if (!file) Refuse(kNotSaved, *path + ": cannot be written");
}

void SettingsBackup::Load(ui::Window& window) {
  if (!SettingsRead()) return;
  const std::optional<std::string> path = shell_.desktop().ChooseFile(kLoadTitle, kLoadFilter);
  if (!path) return;
  std::string error;
  const std::optional<nlohmann::json> fields = LoadFieldsFile(*path, &error);
  if (!fields) return Refuse(kNotLoaded, error);
  // The same test as in Save, so a file loaded while a memory is shown has its main-only fields
  // skipped instead of sent to disabled controls.
  const EditTarget target = Shown(window) == FormSource::kMainSettings ? EditTarget::kMainSettings
                                                                       : EditTarget::kModelMemory;
  const std::optional<SettingsEdit> edit = MakeSettingsEdit(*fields, {}, target, &error);
  // Up to this point the form is unchanged, hence the "not loaded" text.
  if (!edit) return Refuse(kNotLoaded, error);
  // There is no way back from here: actions taken before a refusal remain, which is why the
  // message says "only in part".
  if (const std::optional<std::string> refused = ApplySettingsEdit(window, *edit)) {
    Refuse(kLoadedInPart, *refused);
  }
}

}  // namespace orv::settings
