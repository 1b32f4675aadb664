// orventa read [--memory 1|2] [--json]
#include <ostream>

#include "cli/cli11.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/form_text.h"
#include "resources/control_ids.h"
#include "settings/form_reader.h"

namespace orv::cli {
namespace {

// Either way of reading fills the main window's form; the output is then taken from that form, not
// from the controller's data directly.
class ReadCommand final : public Command {
 public:
  const char* name() const override { return "read"; }
  const char* summary() const override {
    return "Read the settings (or a model memory) and print the form";
  }
  void AddOptions(CLI::App& command) override {
    command.add_option("--memory", memory_, "Read model memory 1 or 2 instead")
        ->check(CLI::IsMember({1, 2}));
    command.add_flag("--json", json_, "Print the form as JSON with named fields");
  }
  int Run(Context& context) override {
    int exit_code = kExitOk;
    // On a null session the exit code has been set through the pointer, so it is passed on as it
    // is.
    Session* session = context.OpenSession(&exit_code);
    if (session == nullptr) return exit_code;
    bool read = false;
    // Zero stands for no --memory option; the option's check admits just 1 and 2, so a user cannot
    // ask for 0.
    if (memory_ == 0) {
      read = session->ReadSettings();
    } else {
      const int item = memory_ == 1 ? res::kReadMemory1Item : res::kReadMemory2Item;
      read = session
                 ->Step(
                     "Modellspeicher " + std::to_string(memory_) + " lesen",
                     [&] { return session->main().ChooseMenu(item); },
                     SuccessSignal::BeepAndStatus("OK"))
                 .worked;
    }
    // Stops before the form is printed, so a failed read puts no stale or half-filled form on the
    // output.
    if (!read) return kExitFailed;
    const nlohmann::ordered_json form =
        settings::ReadForm(session->main(), memory_ == 0 ? settings::FormSource::kMainSettings
                                                         : settings::FormSource::kModelMemory);
    // dump ends without a newline, so one is added.
    context.env().out << (json_ ? form.dump(2) + "\n" : FormAsText(form));
    return kExitOk;
  }

 private:
  int memory_ = 0;
  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeReadCommand() {
  return std::make_unique<ReadCommand>();
}

}  // namespace orv::cli
