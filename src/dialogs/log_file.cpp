#include "dialogs/log_file.h"

#include <array>

#include "dialogs/service_dialog.h"
#include "protocol/parameter_map.h"
#include "resources/control_ids.h"
#include "resources/log_dialog.h"
#include "shell/text_format.h"

namespace orv::dialogs {
namespace {

using namespace orv::res;

struct Counter {
  int field;
  int cell;
};

// In the order they are read and written; the blocked-motor counter last,
// as only firmware with blocked-motor protection keeps it.
constexpr std::array<Counter, 4> kCounters = {{
    {kTransmitterCounterField, protocol::kTransmitterCounterCell},
    {kOvertempCounterField, protocol::kOvertempCounterCell},
    {kUndervoltageCounterField, protocol::kUndervoltageCounterCell},
    {kBlockedCounterField, protocol::kBlockedCounterCell},
}};
constexpr std::size_t kAlwaysWritten = 3;

// ControllerType 0x40 also gets these cells erased by every Write; cell 61
// twice, as that firmware expects.
constexpr std::array<int, 6> kErasedCells = {59, 60, 61, 61, 62, 63};
static_assert(kErasedCells.front() == protocol::kLogFillFirstCell &&
              kErasedCells.back() == protocol::kLogFillLastCell);

constexpr std::uint32_t kSettleMs = 100;
constexpr std::size_t kCounterChars = 3;

}  // namespace

void LogFileDialog::Open(ui::Window& main) {
  if (!MayOpenServiceDialog(shell_, form_, main)) return;
  shell_.desktop().RunModal(resources::LogDialogTemplate(), &main, *this);
}

void LogFileDialog::OnCommand(ui::Window& window, int id) {
  RunDialogCommand(shell_, protocol_.link(), [&] {
    switch (CommandId(id)) {
      case kLogReadButton:
        Read(window);
        break;
      case kLogResetButton:
        Reset(window);
        break;
      case kLogWriteButton:
        Write(window);
        break;
      case kOkCommand:
      case kCancelCommand:
        CloseClearingMainStatus(shell_, window, CommandId(id));
        break;
      default:
        break;
    }
  });
}

void LogFileDialog::Read(ui::Window& window) {
  protocol::SetupProtocol& protocol = protocol_;
  if (protocol.ConnectSetup() != 0) return;
  // The blocked-motor counter is read even where the firmware lacks it, so
  // the field shows whatever the cell holds.
  for (const Counter& counter : kCounters) {
    window.SetItemText(counter.field, shell::FormatInt("%2d", protocol.ReadCell(counter.cell)));
  }
  protocol.link().WaitMs(kSettleMs);
  window.EnableItem(kLogResetButton, true);
  window.EnableItem(kLogWriteButton, true);
  window.Repaint();
  shell_.desktop().Beep();
}

void LogFileDialog::Reset(ui::Window& window) {
  for (const Counter& counter : kCounters) window.SetItemText(counter.field, " 0");
}

void LogFileDialog::FollowInMainForm(int field, int value) {
  // The main window keeps the counters of its Read in hidden fields of the
  // same ids, and its Write sends them: after a clear here that would put
  // the old counts back. While it shows a model memory they are disabled
  // and blank, and stay so.
  ui::Window* main = shell_.main_window();
  if (main == nullptr || !main->IsItemEnabled(field)) return;
  main->SetItemText(field, shell::FormatInt("%2d", value & 0xFF));
}

void LogFileDialog::Write(ui::Window& window) {
  protocol::SetupProtocol& protocol = protocol_;
  const settings::FormState& form = form_;
  if (protocol.ConnectSetup() != 0) return;

  const std::size_t written =
      (form.feature_byte & protocol::kFeatureBlockedMotor) != 0 ? kCounters.size() : kAlwaysWritten;
  for (std::size_t i = 0; i < written; ++i) {
    const int value = ReadFieldNumber(window, kCounters[i].field, kCounterChars, 3);
    if (protocol.WriteCell(kCounters[i].cell, value) != 0) {
      ShowSecondWritingError(shell_);
      return;
    }
    FollowInMainForm(kCounters[i].field, value);
  }
  if (form.ControllerType() == protocol::kControllerType40) {
    for (int cell : kErasedCells) {
      if (protocol.WriteCell(cell, protocol::kLogFill) != 0) {
        ShowSecondWritingError(shell_);
        return;
      }
    }
  }
  shell_.desktop().Beep();
}

}  // namespace orv::dialogs
