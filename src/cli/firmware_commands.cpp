// orventa update FILE, orventa info, orventa calibrate
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "cli/cli11.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "firmware/chip_service.h"
#include "firmware/update_state.h"
#include "platform/utf8_path.h"
#include "resources/control_ids.h"

namespace orv::cli {
namespace {

using firmware::kCalibratedCaption;
using firmware::kInfoCaption;
using firmware::kNotCalibratedCaption;

// Goes through TextLines, so blanks at line ends and empty lines at the end of the box are
// dropped, while empty lines between others are kept. Empty text prints nothing.
void PrintLines(std::ostream& out, std::string_view text) {
  for (const std::string& line : TextLines(text)) out << line << '\n';
}

// Runs a menu item whose result is a message box, and gives that box.
std::optional<ui::DesktopEvent> RunForResultBox(Session& session, std::string_view what, int item,
                                                std::vector<std::string_view> captions) {
  // Set before the step so that a box with one of these captions is left to the command instead of
  // being printed on standard error. Any other box is still printed there, so a refusal keeps its
  // message.
  session.printer().SetResultBoxes([captions](const ui::DesktopEvent& box) {
    return std::find(captions.begin(), captions.end(), box.caption) != captions.end();
  });
  const StepVerdict verdict = session.Step(
      what, [&] { return session.main().ChooseMenu(item); }, SuccessSignal::ResultBox(captions));
  // Cleared whether or not the step worked; otherwise a later box with the same caption would be
  // held back from standard error too.
  session.printer().SetResultBoxes(nullptr);
  if (!verdict.worked) return std::nullopt;
  // Judge (cli/outcome.cpp) lets a step with result captions count as worked only when at least
  // one such box came, so the list has a last element here. With several boxes the latest one is
  // given.
  return verdict.result_boxes.back();
}

// Check has to come before Run: it replaces the name as typed with the absolute path, and Run
// hands that path to the window's file chooser.
class UpdateCommand final : public Command {
 public:
  const char* name() const override { return "update"; }
  const char* summary() const override { return "Load new firmware from an update file"; }
  void AddOptions(CLI::App& command) override {
    command.add_option("FILE", file_, "The update file (.upd)")->required();
  }
  std::string Check() override {
    // Tests only that the file can be opened, so a wrong name ends the run before a session
    // exists. The content is not looked at here.
    std::ifstream probe(file_, std::ios::binary);
    if (!probe) return "update: " + file_ + ": cannot be read";
    std::error_code error;
    // This overload reports a failure through the error code instead of throwing. On failure the
    // name stays as it was typed.
    const std::filesystem::path absolute =
        std::filesystem::absolute(platform::Utf8Path(file_), error);
    // Done before the length test, because the absolute path is what the chooser gets: a short
    // relative name can still be refused when the current directory is deep.
    if (!error) file_ = platform::Utf8String(absolute);
    // The window's file chooser would give no name at all.
    if (file_.size() > firmware::kUpdatePathChars) {
      return "update: " + file_ + ": the path has " + std::to_string(file_.size()) +
             " characters; the file chooser's " + std::to_string(firmware::kUpdatePathChars + 1) +
             "-character buffer holds " + std::to_string(firmware::kUpdatePathChars) +
             ": move or link the file to a shorter path";
    }
    return {};
  }
  int Run(Context& context) override {
    int exit_code = kExitOk;
    Session* session = context.OpenSession(&exit_code);
    if (session == nullptr) return exit_code;
    // Queued before the menu item is chosen, since the file chooser is answered while that command
    // runs.
    session->desktop().QueueChosenFile(file_);
    session->ShowProgress();
    // Judge wants all of it for this signal: a beep, a status line that reads "OK" once its blanks
    // are trimmed, no error box and no cancelled question. An update that the user declines
    // therefore ends as failed.
    const bool updated =
        session
            ->Step(
                "update", [&] { return session->main().ChooseMenu(res::kOpenUpdateFileItem); },
                SuccessSignal::BeepAndStatus("OK"))
            .worked;
    if (!updated) return kExitFailed;
    // The window cuts the name after ".upd": the file loaded may not be the
    // one named.
    context.env().out << "updated: " << session->app().update_file().state().update_path << '\n';
    return kExitOk;
  }

 private:
  std::string file_;
};

class InfoCommand final : public Command {
 public:
  const char* name() const override { return "info"; }
  const char* summary() const override {
    return "Show the chip's identification, fuse and lock bits";
  }
  void AddOptions(CLI::App&) override {}
  int Run(Context& context) override {
    int exit_code = kExitOk;
    Session* session = context.OpenSession(&exit_code);
    if (session == nullptr) return exit_code;
    std::optional<ui::DesktopEvent> box =
        RunForResultBox(*session, "Controller Info", res::kControllerInfoItem, {kInfoCaption});
    // Without a result box nothing goes to standard output, only the exit code tells of the
    // failure there.
    if (!box) return kExitFailed;
    PrintLines(context.env().out, box->text);
    return kExitOk;
  }
};

class CalibrateCommand final : public Command {
 public:
  const char* name() const override { return "calibrate"; }
  const char* summary() const override {
    return "Copy the RC oscillator's calibration byte into the controller";
  }
  void AddOptions(CLI::App&) override {}
  int Run(Context& context) override {
    int exit_code = kExitOk;
    Session* session = context.OpenSession(&exit_code);
    if (session == nullptr) return exit_code;
    std::optional<ui::DesktopEvent> box =
        RunForResultBox(*session, "Calibrate RC-Oscillator", res::kCalibrateItem,
                        {kCalibratedCaption, kNotCalibratedCaption});
    if (!box) return kExitFailed;
    context.env().out << box->caption << '\n';
    PrintLines(context.env().out, box->text);
    // Both captions count as a result, so either box is printed on standard output. Only the
    // calibrated one gives exit code 0; the other is a command that ran to its end but still
    // fails.
    return box->caption == kCalibratedCaption ? kExitOk : kExitFailed;
  }
};

}  // namespace

std::unique_ptr<Command> MakeUpdateCommand() {
  return std::make_unique<UpdateCommand>();
}
std::unique_ptr<Command> MakeInfoCommand() {
  return std::make_unique<InfoCommand>();
}
std::unique_ptr<Command> MakeCalibrateCommand() {
  return std::make_unique<CalibrateCommand>();
}

}  // namespace orv::cli
