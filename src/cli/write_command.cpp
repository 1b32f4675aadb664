// orventa write [FILE] [--set NAME=VALUE]... [--memory 1|2]
#include <ostream>

#include "cli/cli11.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "resources/control_ids.h"
#include "settings/form_writer.h"
#include "settings/settings_edit.h"

namespace orv::cli {
namespace {

// Check builds the edit from the arguments without touching a session; Run then reads the
// settings, edits the form and writes it, and stops at the first step that fails. Run dereferences
// edit_, so it needs a Check that returned an empty string.
class WriteCommand final : public Command {
 public:
  const char* name() const override { return "write"; }
  const char* summary() const override {
    return "Read the settings, change the form from FILE and --set, and write it";
  }
  void AddOptions(CLI::App& command) override {
    command.add_option("FILE", file_, "JSON object of fields, as `read --json` prints");
    // Each --set takes exactly one value, so in "--set A=1 fields.json" the last word is still
    // FILE and not a second assignment.
    command.add_option("--set", sets_, "NAME=VALUE: one field, over FILE's (repeatable)")
        ->allow_extra_args(false);
    command.add_option("--memory", memory_, "Write model memory 1 or 2 instead")
        ->check(CLI::IsMember({1, 2}));
  }
  std::string Check() override {
    // --memory alone is not enough, as it only chooses where the edited form goes.
    if (file_.empty() && sets_.empty()) return "write: give a FILE of fields or --set NAME=VALUE";
    // Without a FILE the object stays empty and the --set entries are the whole edit.
    nlohmann::json fields = nlohmann::json::object();
    std::string error;
    if (!file_.empty()) {
      std::optional<nlohmann::json> loaded = settings::LoadFieldsFile(file_, &error);
      if (!loaded) return error;
      fields = std::move(*loaded);
    }
    const settings::EditTarget target =
        memory_ == 0 ? settings::EditTarget::kMainSettings : settings::EditTarget::kModelMemory;
    edit_ = settings::MakeSettingsEdit(fields, sets_, target, &error);
    return edit_ ? std::string() : error;
  }
  int Run(Context& context) override {
    int exit_code = kExitOk;
    Session* session = context.OpenSession(&exit_code);
    if (session == nullptr) return exit_code;
    // The window writes only settings it has read.
    if (!session->ReadSettings()) return kExitFailed;
    ui::HeadlessWindow& main = session->main();
    std::optional<std::string> refused;
    // A refusal travels in `refused` and the action still returns true, because false would make
    // Step report a disabled control.
    const StepVerdict edited = session->Step(
        "editing the form",
        [&] {
          refused = settings::ApplySettingsEdit(main, *edit_);
          return true;
        },
        SuccessSignal::Quiet());
    // This comes before the verdict, so that the reason is printed. A step skipped by a stop
    // signal leaves `refused` empty and is caught by the verdict below.
    if (refused) {
      session->Note("orventa: " + *refused);
      return kExitFailed;
    }
    if (!edited.worked) return kExitFailed;
    const std::string target =
        memory_ == 0 ? "Write" : "Modellspeicher " + std::to_string(memory_) + " schreiben";
    const bool written = session
                             ->Step(
                                 target,
                                 [&] {
                                   // The main settings have a button, while the model memories are
                                   // written through menu items. The option check admits just 1
                                   // and 2, so whatever is not 1 here is memory 2.
                                   if (memory_ == 0) return main.Click(res::kWriteButton);
                                   return main.ChooseMenu(memory_ == 1 ? res::kWriteMemory1Item
                                                                       : res::kWriteMemory2Item);
                                 },
                                 SuccessSignal::BeepAndStatus("OK"))
                             .worked;
    if (!written) return kExitFailed;
    context.env().out << "written: "
                      << (memory_ == 0 ? std::string("settings")
                                       : "model memory " + std::to_string(memory_))
                      << '\n';
    return kExitOk;
  }

 private:
  std::string file_;
  std::vector<std::string> sets_;
  // 0 means no --memory was given: the main settings are the target.
  int memory_ = 0;
  std::optional<settings::SettingsEdit> edit_;
};

}  // namespace

std::unique_ptr<Command> MakeWriteCommand() {
  return std::make_unique<WriteCommand>();
}

}  // namespace orv::cli
