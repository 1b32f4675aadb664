// orventa lock, orventa log, orventa rpm: the three service dialogs, each
// after the main Read that they need.
#include <cstdio>
#include <ostream>

#include "cli/cli11.h"
#include "cli/command.h"
#include "cli/dialog_run.h"
#include "cli/exit_codes.h"
#include "cli/outcome.h"
#include "cli/text_table.h"
#include "resources/control_ids.h"
#include "settings/settings_fields.h"
#include "shell/text_format.h"

namespace orv::cli {
namespace {

using namespace orv::res;

// These words are both the accepted option values and the printed states, and the lock command
// compares against kOn to choose a box's state.
constexpr std::string_view kOn = "on";
constexpr std::string_view kOff = "off";

std::string OnOff(bool on) {
  return std::string(on ? kOn : kOff);
}

// A blank field becomes "-", so its row in the table still shows a value.
std::string Shown(const ui::HeadlessWindow& window, int id) {
  const std::string text = shell::TrimBlanks(window.Text(id));
  return text.empty() ? "-" : text;
}

// Clicks a control of a dialog as one step of the session.
bool Press(Session& session, ui::HeadlessWindow& dialog, std::string_view what, int id,
           const SuccessSignal& signal) {
  return session
      .Step(
          what, [&] { return dialog.Click(id); }, signal)
      .worked;
}

// Clicks a check box of a dialog when its state must change.
bool SetCheck(Session& session, ui::HeadlessWindow& dialog, std::string_view what, int id,
              bool checked) {
  // A click flips the box, so clicking one that is already right would set the opposite. That case
  // counts as success without a step.
  if (dialog.IsItemChecked(id) == checked) return true;
  return Press(session, dialog, what, id, SuccessSignal::Quiet());
}

// Typing is judged by the absence of an error box; no beep is expected from it.
bool TypeInto(Session& session, ui::HeadlessWindow& dialog, std::string_view what, int id,
              const std::string& text) {
  return session
      .Step(
          what, [&] { return dialog.Type(id, text); }, SuccessSignal::Quiet())
      .worked;
}

// Reads the locks, changes the boxes that were named, writes if there was anything to set, and
// prints the boxes as they stand at the end.
class LockCommand final : public Command {
 public:
  const char* name() const override { return "lock"; }
  const char* summary() const override {
    return "Show or set the locks of the RC setup and the test program";
  }
  void AddOptions(CLI::App& command) override {
    command.add_option("--rc-setup", rc_setup_, "Lock the setup with the transmitter: on or off")
        ->check(CLI::IsMember({std::string(kOn), std::string(kOff)}));
    command.add_option("--testprogram", testprogram_, "Lock the test program: on or off")
        ->check(CLI::IsMember({std::string(kOn), std::string(kOff)}));
  }
  int Run(Context& context) override {
    int exit_code = kExitOk;
    Session* session = context.OpenSession(&exit_code);
    if (session == nullptr) return exit_code;
    if (!session->ReadSettings()) return kExitFailed;
    const SuccessSignal ok = SuccessSignal::BeepAndStatus("ok");
    TextRows rows;
    const bool worked = RunServiceDialog(
        *session, "Lock Functions", kLockDialogTemplate,
        [&] { return session->main().ChooseMenu(kLockFunctionsItem); },
        [&](ui::HeadlessWindow& dialog) {
          // Has to come before the boxes are touched: SetCheck compares with their present state,
          // and a lock that was not named keeps the state it has after this Read.
          if (!Press(*session, dialog, "Lock Functions Read", kLockReadButton, ok)) {
            return false;
          }
          // With neither option the command just shows the locks and never presses Write. With at
          // least one it writes even if no box had to change.
          if (!rc_setup_.empty() || !testprogram_.empty()) {
            if (!rc_setup_.empty() &&
                !SetCheck(*session, dialog, "lock RC-setup", kLockRcSetupCheck, rc_setup_ == kOn)) {
              return false;
            }
            if (!testprogram_.empty() && !SetCheck(*session, dialog, "lock testprogram",
                                                   kLockTestprogramCheck, testprogram_ == kOn)) {
              return false;
            }
            if (!Press(*session, dialog, "Lock Functions Write", kLockWriteButton, ok)) {
              return false;
            }
          }
          // Taken while the dialog is still open, after a possible Write, and printed once the
          // whole dialog run has worked.
          rows = {{"lock RC-setup", OnOff(dialog.IsItemChecked(kLockRcSetupCheck))},
                  {"lock testprogram", OnOff(dialog.IsItemChecked(kLockTestprogramCheck))}};
          dialog.Click(kEndButton);
          return true;
        });
    if (!worked) return kExitFailed;
    context.env().out << AlignedText(rows);
    return kExitOk;
  }

 private:
  std::string rc_setup_;
  std::string testprogram_;
};

// Shows the counters as read; with --clear it also resets and writes them in the same dialog run.
class LogCommand final : public Command {
 public:
  const char* name() const override { return "log"; }
  const char* summary() const override { return "Show (and clear) the cut-off counters"; }
  void AddOptions(CLI::App& command) override {
    command.add_flag("--clear", clear_, "Set the counters to zero (Reset, Write)");
  }
  int Run(Context& context) override {
    int exit_code = kExitOk;
    Session* session = context.OpenSession(&exit_code);
    if (session == nullptr) return exit_code;
    if (!session->ReadSettings()) return kExitFailed;
    const SuccessSignal beep = SuccessSignal::Beep();
    TextRows rows;
    const bool worked = RunServiceDialog(
        *session, "Log File", kLogDialogTemplate,
        [&] { return session->main().ChooseMenu(kLogFileItem); },
        [&](ui::HeadlessWindow& dialog) {
          if (!Press(*session, dialog, "Log File Read", kLogReadButton, beep)) {
            return false;
          }
          // The rows are gathered before Reset, so with --clear the output still shows the counts
          // that were there before clearing.
          for (const settings::ShownField& counter : settings::kCounters) {
            rows.emplace_back(std::string(counter.caption), Shown(dialog, counter.id));
          }
          if (clear_) {
            // Reset is judged quietly and Write must beep. If Reset fails, the || ends the script
            // and Write is not pressed.
            if (!Press(*session, dialog, "Log File Reset", kLogResetButton,
                       SuccessSignal::Quiet()) ||
                !Press(*session, dialog, "Log File Write", kLogWriteButton, beep)) {
              return false;
            }
          }
          dialog.Click(kLogDoneButton);
          return true;
        });
    if (!worked) return kExitFailed;
    context.env().out << AlignedText(rows);
    // Reached after both Reset and Write have worked, since a failure of either has already
    // returned above.
    if (clear_) context.env().out << "cleared\n";
    return kExitOk;
  }

 private:
  bool clear_ = false;
};

class RpmCommand final : public Command {
 public:
  const char* name() const override { return "rpm"; }
  const char* summary() const override { return "Show or set up the RPM control"; }
  void AddOptions(CLI::App& command) override {
    command.add_option("--poles", poles_, "The motor's number of poles (even, 2..98)");
    command.add_option("--ratio", ratio_, "The gearbox ratio 1:R");
    CLI::Option* speed =
        command.add_option("--rotor-speed", rotor_speed_, "Desired rotor speed in RPM; writes it");
    command.add_option("--p", p_, "P value 1..10 (controllers with P/I control)")->needs(speed);
    command.add_option("--i", i_, "I value 1..5 (controllers with P/I control)")->needs(speed);
  }
  // Options that were not given are skipped. The ranges are tested here so that a bad value is
  // refused before a session is opened.
  std::string Check() override {
    if (poles_ && (*poles_ < 2 || *poles_ > 98 || *poles_ % 2 != 0)) {
      return "--poles: " + std::to_string(*poles_) + " is no even number of poles 2..98";
    }
    // Written as a negated range so that NaN is refused too: both comparisons are false for it,
    // and the negation makes the test succeed.
    if (ratio_ && !(*ratio_ > 0.0 && *ratio_ < 10000.0)) {
      return "--ratio: must be above 0 and below 10000";
    }
    if (rotor_speed_ && (*rotor_speed_ < 1 || *rotor_speed_ > 99999999)) {
      return "--rotor-speed: " + std::to_string(*rotor_speed_) + " is out of range 1..99999999";
    }
    if (p_ && (*p_ < 1 || *p_ > 10))
      return "--p: " + std::to_string(*p_) + " is out of range 1..10";
    if (i_ && (*i_ < 1 || *i_ > 5)) return "--i: " + std::to_string(*i_) + " is out of range 1..5";
    return {};
  }
  int Run(Context& context) override {
    int exit_code = kExitOk;
    Session* session = context.OpenSession(&exit_code);
    if (session == nullptr) return exit_code;
    if (!session->ReadSettings()) return kExitFailed;
    TextRows rows;
    const bool worked = RunServiceDialog(
        *session, "RPM-Control", kRpmDialogTemplate,
        [&] { return session->main().Click(kRpmSetupButton); },
        [&](ui::HeadlessWindow& dialog) {
          // The fields are collected after the script, so they show the state after the Read or,
          // with a new speed, after Calculate and Write.
          if (!RunScript(*session, dialog)) return false;
          rows = Fields(dialog);
          dialog.Click(kRpmDoneButton);
          return true;
        });
    if (!worked) return kExitFailed;
    context.env().out << AlignedText(rows);
    return kExitOk;
  }

 private:
  // Runs the dialog's steps in a fixed order and stops at the first that fails: poles and ratio
  // with Save Input, Read, then for a new speed Calculate, P and I, and Write. Steps already taken
  // are not undone.
  bool RunScript(Session& session, ui::HeadlessWindow& dialog) const {
    const SuccessSignal quiet = SuccessSignal::Quiet();
    const SuccessSignal beep = SuccessSignal::Beep();
    // Save Input is pressed once for both values and ahead of the Read. If just one was given, the
    // other edit is left as the dialog shows it.
    if (poles_ || ratio_) {
      if (poles_ && !TypeInto(session, dialog, "--poles", kRpmPolesEdit, std::to_string(*poles_))) {
        return false;
      }
      if (ratio_) {
        char text[32];
        // %g drops trailing zeros and keeps six significant digits: 9.50 is typed as "9.5" and
        // 8.123456 as "8.12346".
        std::snprintf(text, sizeof text, "%g", *ratio_);
        if (!TypeInto(session, dialog, "--ratio", kRpmGearRatioEdit, text)) return false;
      }
      if (!Press(session, dialog, "Save Input", kRpmSaveInputButton, quiet)) {
        return false;
      }
    }
    if (!Press(session, dialog, "RPM-Control Read", kRpmReadButton, beep)) {
      return false;
    }
    // Without a rotor speed the script ends after the Read, and RPM-Control Write is not pressed.
    if (!rotor_speed_) return true;
    // The speed has to be in its edit before Calculate is pressed; if typing fails, the || skips
    // the click.
    if (!TypeInto(session, dialog, "--rotor-speed", kRpmRotorSpeedEdit,
                  std::to_string(*rotor_speed_)) ||
        !Press(session, dialog, "Calculate", kRpmCalculateButton, quiet)) {
      return false;
    }
    if (p_ && !TypeInto(session, dialog, "--p", kRpmPValueEdit, std::to_string(*p_))) return false;
    if (i_ && !TypeInto(session, dialog, "--i", kRpmIValueEdit, std::to_string(*i_))) return false;
    return Press(session, dialog, "RPM-Control Write", kRpmWriteButton, beep);
  }

  static TextRows Fields(const ui::HeadlessWindow& dialog) {
    TextRows rows = {
        {"elec. freq. motorphase, Hz", Shown(dialog, kRpmFrequencyField)},
        {"elec. freq. motorphase, RPM", Shown(dialog, kRpmElectricalRpmField)},
        {"motor-RPM", Shown(dialog, kRpmMotorRpmField)},
        {"desired rotorspeed, RPM", Shown(dialog, kRpmRotorSpeedEdit)},
    };
    // The P edit being enabled stands for a controller with P/I control and decides on both rows;
    // otherwise the table has just the four above.
    if (dialog.IsItemEnabled(kRpmPValueEdit)) {
      rows.emplace_back("P-Value (1-10)", Shown(dialog, kRpmPValueEdit));
      rows.emplace_back("I-Value (1-5)", Shown(dialog, kRpmIValueEdit));
    }
    return rows;
  }

  // An empty optional means the option was not given, which keeps it apart from a typed 0, a value
  // Check refuses for each of them.
  std::optional<int> poles_;
  std::optional<double> ratio_;
  std::optional<int> rotor_speed_;
  std::optional<int> p_;
  std::optional<int> i_;
};

}  // namespace

std::unique_ptr<Command> MakeLockCommand() {
  return std::make_unique<LockCommand>();
}
std::unique_ptr<Command> MakeLogCommand() {
  return std::make_unique<LogCommand>();
}
std::unique_ptr<Command> MakeRpmCommand() {
  return std::make_unique<RpmCommand>();
}

}  // namespace orv::cli
