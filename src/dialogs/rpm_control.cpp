/*
 * Shows and sets the controller's RPM control, converting between the stored word, the motor
 * frequency and the motor and rotor speeds with the pole count and gear ratio. Read fills the
 * figures and enables the other steps. Calculate turns a rotor speed into the frequency field, and
 * Write sends that field, so a changed rotor speed takes effect only after Calculate. These three
 * first reload the motor data from the setup file, so edited poles or ratio must go through
 * SaveInput before they count.
 */
#include "dialogs/rpm_control.h"

#include <optional>

#include "dialogs/service_dialog.h"
#include "protocol/parameter_map.h"
#include "resources/control_ids.h"
#include "resources/rpm_dialog.h"
#include "shell/text_format.h"

namespace orv::dialogs {
namespace {

using namespace orv::res;

constexpr int kMinFrequencyHz = 100;
constexpr int kMaxFrequencyHz = 2666;
constexpr int kMinP = 1;
constexpr int kMaxP = 10;
constexpr int kMinI = 1;
constexpr int kMaxI = 5;
// I is stored reversed, so that the cell holds 5..1 for I 1..5.
constexpr int kIStoredBase = 6;
constexpr int kDefaultP = 5;
constexpr int kDefaultI = 3;
// The largest even number with two digits.
constexpr int kMaxPoles = 98;

constexpr std::uint32_t kSettleMs = 100;
constexpr std::size_t kNumberChars = 9;
constexpr int kNumberWidth = 8;
constexpr int kPiWidth = 2;

constexpr const char* kBlankFigure = "  ";

// The figures that are blanked together; the rotor speed is among them although it can be edited.
constexpr int kFigureFields[] = {kRpmFrequencyField, kRpmElectricalRpmField, kRpmMotorRpmField,
                                 kRpmRotorSpeedEdit};

}  // namespace

void RpmControlDialog::Open(ui::Window& main) {
  if (!MayOpenServiceDialog(shell_, form_, main)) return;
  main.SetItemText(kMaxFrequencyField, "   ");
  shell_.desktop().RunModal(resources::RpmDialogTemplate(), &main, *this);
  // The closed dialog must not stay the window the link reports to.
  if (window_ != nullptr && shell_.current_window() == window_) {
    shell_.SetCurrentWindow(&main);
  }
  window_ = nullptr;
}

void RpmControlDialog::OnInit(ui::Window& window) {
  // Kept so that Open can tell, after the modal run, whether the link still reports to this
  // dialog.
  window_ = &window;
  ReloadMotorData(window);
}

void RpmControlDialog::OnCommand(ui::Window& window, int id) {
  RunDialogCommand(shell_, protocol_.link(), [&] {
    switch (CommandId(id)) {
      case kRpmReadButton:
        Read(window);
        break;
      case kRpmCalculateButton:
        Calculate(window);
        break;
      case kRpmWriteButton:
        Write(window);
        break;
      case kRpmSaveInputButton:
        SaveInput(window);
        break;
      case kOkCommand:
      case kCancelCommand:
        window.End(CommandId(id));
        break;
      default:
        break;
    }
  });
}

// Overwrites the pole and gear ratio boxes, so input that was not saved is lost here.
void RpmControlDialog::ReloadMotorData(ui::Window& window) {
  shell::MotorData& motor = state_.motor;
  setup_file_.LoadMotorData(&motor);
  window.SetItemText(kRpmPolesEdit, shell::FormatInt("%2d", motor.poles));
  window.SetItemText(kRpmGearRatioEdit, shell::FormatFloat("%1.2f", motor.gear_ratio));
  window.Repaint();
}

void RpmControlDialog::ShowFigures(ui::Window& window, const RpmFigures& figures) {
  window.SetItemText(kRpmFrequencyField, shell::FormatInt("%4d", figures.frequency_hz));
  window.SetItemText(kRpmElectricalRpmField, shell::FormatInt("%4d", figures.electrical_rpm));
  window.SetItemText(kRpmMotorRpmField, shell::FormatInt("%4d", figures.motor_rpm));
  window.SetItemText(kRpmRotorSpeedEdit, shell::FormatInt("%4d", figures.rotor_speed));
}

void RpmControlDialog::BlankFigures(ui::Window& window) {
  for (int field : kFigureFields) window.SetItemText(field, kBlankFigure);
}

bool RpmControlDialog::HasConversion() {
  // The word 0 is only a probe: what counts is whether the controller type has a conversion at
  // all, not the frequency it gives.
  if (protocol::RpmWordToHz(form_.ControllerType(), 0)) return true;
  // No word conversion is known for this controller: writing a frequency
  // into its word would set an RPM control nobody asked for.
  shell_.Message(nullptr, "Function not available with \nthis version of controller!", "ERROR!");
  return false;
}

void RpmControlDialog::Read(ui::Window& window) {
  protocol::SetupProtocol& protocol = protocol_;
  settings::FormState& form = form_;
  const int type = form.ControllerType();

  ReloadMotorData(window);
  // The old figures go before the first check, so that a Read that fails leaves blanks and not
  // values from an earlier one.
  BlankFigures(window);
  window.Repaint();
  if (!HasConversion()) return;
  protocol.link().WaitMs(kSettleMs);
  if (protocol.ConnectSetup() != 0) return;

  if (protocol.ReadCell(protocol::kRcSetupMarkerCell) != protocol::kRcSetupMarker) {
    shell_.Message(nullptr, "Available after setup with RC!", "ERROR!");
    return;
  }
  const int high = protocol.ReadCell(protocol::kRpmWordHighCell);
  // The word is stored in two cells, high byte first: 0x01 and 0xF4 give 256 + 244 = 500.
  const int word = high * 256 + protocol.ReadCell(protocol::kRpmWordLowCell);
  int hz = protocol::RpmWordToHz(type, word).value_or(0);
  if (word > protocol::kRpmWordNone) {
    hz = 0;
    form.rpm_control_value = 0;
  }
  ShowFigures(window, FiguresFromFrequency(hz, state_.motor));

  if (type == protocol::kControllerType21) {
    const int p = protocol.ReadCell(protocol::kRpmPValueCell);
    const int i_stored = protocol.ReadCell(protocol::kRpmIValueCell);
    const bool known = form.rpm_control_value != 0;
    window.SetItemText(kRpmPValueEdit, shell::FormatInt("%2d", known ? p : kDefaultP));
    window.SetItemText(kRpmIValueEdit,
                       shell::FormatInt("%2d", known ? kIStoredBase - i_stored : kDefaultI));
    window.EnableItem(kRpmPValueEdit, true);
    window.EnableItem(kRpmIValueEdit, true);
  }

  // Enabled last, once the connection and the RC setup marker have been checked: Write itself does
  // neither.
  window.EnableItem(kRpmCalculateButton, true);
  window.EnableItem(kRpmWriteButton, true);
  window.EnableItem(kRpmRotorSpeedEdit, true);
  window.Repaint();
  shell_.desktop().Beep();
}

// Works on the fields alone and sends nothing to the controller; the resulting frequency waits in
// its field for Write.
void RpmControlDialog::Calculate(ui::Window& window) {
  shell_.SetCurrentWindow(&window);
  ReloadMotorData(window);
  const int rotor_speed = ReadFieldNumber(window, kRpmRotorSpeedEdit, kNumberChars, kNumberWidth);
  const RpmFigures figures = FiguresFromRotorSpeed(rotor_speed, state_.motor);
  window.SetItemText(kRpmMotorRpmField, shell::FormatInt("%4d", figures.motor_rpm));
  window.SetItemText(kRpmElectricalRpmField, shell::FormatInt("%4d", figures.electrical_rpm));
  window.SetItemText(kRpmFrequencyField, shell::FormatInt("%4d", figures.frequency_hz));
  window.Repaint();
}

void RpmControlDialog::Write(ui::Window& window) {
  protocol::SetupProtocol& protocol = protocol_;
  settings::FormState& form = form_;
  const int type = form.ControllerType();
  shell_.SetCurrentWindow(&window);

  ReloadMotorData(window);
  if (!HasConversion()) return;
  const int hz = ReadFieldNumber(window, kRpmFrequencyField, kNumberChars, kNumberWidth);
  // Stored ahead of the range checks, so each refusal has to set it back to 0. Both limits
  // themselves are accepted: 100 and 2666 pass, 99 and 2667 do not.
  form.rpm_control_value = hz;
  if (hz > kMaxFrequencyHz) {
    form.rpm_control_value = 0;
    shell_.Message(nullptr, "electr. frequ. motorphase max 2500 Hz!", "Error!");
    return;
  }
  if (hz < kMinFrequencyHz) {
    form.rpm_control_value = 0;
    shell_.Message(nullptr, "electr. frequ. motorphase min. 100 Hz!", "Error!");
    return;
  }
  const int word = protocol::HzToRpmWord(type, hz).value_or(0);

  if (type == protocol::kControllerType21) {
    const int p = ReadFieldNumber(window, kRpmPValueEdit, kNumberChars, kPiWidth);
    if (p < kMinP || p > kMaxP) {
      shell_.Message(nullptr, "P: 1 - 10 !", "Error!");
      return;
    }
    if (protocol.WriteCell(protocol::kRpmPValueCell, p) != 0) {
      ShowSecondWritingError(shell_);
      return;
    }
    const int i = ReadFieldNumber(window, kRpmIValueEdit, kNumberChars, kPiWidth);
    if (i < kMinI || i > kMaxI) {
      shell_.Message(nullptr, "I: 1 - 5 !", "Error!");
      return;
    }
    if (protocol.WriteCell(protocol::kRpmIValueCell, kIStoredBase - i) != 0) {
      ShowSecondWritingError(shell_);
      return;
    }
  }

  // High byte first: a word of 500 is sent as 1 and 0xF4. If the first write fails, the second is
  // not tried.
  if (protocol.WriteCell(protocol::kRpmWordHighCell, word >> 8) != 0 ||
      protocol.WriteCell(protocol::kRpmWordLowCell, word & 0xFF) != 0) {
    ShowSecondWritingError(shell_);
    return;
  }

  // The figures are read back from the cells, so the dialog shows what the controller now holds,
  // including any rounding by the conversion, and not what was entered.
  BlankFigures(window);
  window.Repaint();
  const int high = protocol.ReadCell(protocol::kRpmWordHighCell);
  const int stored = high * 256 + protocol.ReadCell(protocol::kRpmWordLowCell);
  ShowFigures(window,
              FiguresFromFrequency(protocol::RpmWordToHz(type, stored).value_or(0), state_.motor));
  window.Repaint();
  shell_.desktop().Beep();
}

void RpmControlDialog::SaveInput(ui::Window& window) {
  const int poles = ReadFieldNumber(window, kRpmPolesEdit, kNumberChars, kNumberWidth);
  // A negative count is refused with 0: it is no motor, and its sign would
  // not fit the setup file's two places.
  if (poles <= 0) {
    shell_.Message(nullptr, "number of poles : not permitted!", "Error!");
    return;
  }
  // The order of the checks decides the message: 99 is refused as odd, 100 for its three digits.
  if (poles % 2 != 0) {
    shell_.Message(nullptr, "number of poles : even!", "Error!");
    return;
  }
  if (poles > kMaxPoles) {
    shell_.Message(nullptr, "number of poles: 2 digits max!", "Error!");
    return;
  }

  // A decimal comma is accepted, so "2,5" is read as 2.5. Text that holds no number becomes 0 and
  // is handled as a zero ratio below.
  const std::string ratio_text =
      shell::CommaToPoint(window.ItemText(kRpmGearRatioEdit, kNumberChars));
  float ratio = shell::ScanFloat(ratio_text, kNumberWidth).value_or(0.0f);
  if (ratio == 0.0f) {
    // A ratio of 0 is replaced by 1, and the box is changed too, so that it shows the value being
    // saved.
    ratio = 1.0f;
    window.SetItemText(kRpmGearRatioEdit, shell::FormatInt("%4d", 1));
  }
  // state_.motor is not set here; the next reload brings the saved values in from the file.
  setup_file_.StoreMotorData(poles, ratio);
}

}  // namespace orv::dialogs
