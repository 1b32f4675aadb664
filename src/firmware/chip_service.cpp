/*
 * Runs two commands that switch the chip between serial programming and its running firmware.
 * Fuse, lock and calibration bytes are read through serial programming, while the cells are
 * reached through the setup protocol after a restart and a handshake. Each command therefore has
 * to connect or restart before it changes sides, and a failed step ends it with a message or error
 * report.
 */
#include "firmware/chip_service.h"

#include <string>

#include "protocol/parameter_map.h"
#include "shell/text_format.h"

namespace orv::firmware {
namespace {

constexpr const char* kNoConnection = "no connection!";
constexpr const char* kErrorCaption = "ERROR!";
constexpr const char* kNotOrventa = "device is no Orventa!";

// The signature lines of ChipInfoText, each ending in a line feed.
constexpr int kSignatureLineCount = 3;

// Moves end just past each line feed found, so three passes leave it at the start of the fourth
// line. A text with fewer than three line feeds is returned whole.
std::string SignatureLines(const std::string& chip_info) {
  std::size_t end = 0;
  for (int line = 0; line < kSignatureLineCount && end != std::string::npos; ++line) {
    end = chip_info.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return end == std::string::npos ? chip_info : chip_info.substr(0, end);
}

}  // namespace

void ChipService::ControllerInfo(ui::Window& window) {
  shell_.SetCurrentWindow(&window);
  if (isp_.ConnectIsp() != 0) {
    shell_.Message(nullptr, kNoConnection, kErrorCaption);
    return;
  }
  // A device that merely echoes the handshake is not a controller of ours;
  // the setup answer and silence both go on.
  protocol_.RestartFirmware();
  if (protocol_.Handshake() == protocol::kHandshakeRequest) {
    shell_.Message(nullptr, kNotOrventa, kErrorCaption);
    shell_.ClearStatusField();
    return;
  }
  // The restart for the handshake left serial programming, so the chip must be connected again
  // before its fuse and lock bits can be read.
  if (isp_.ConnectIsp() != 0) {
    shell_.Message(nullptr, kNoConnection, kErrorCaption);
    shell_.ClearStatusField();
    return;
  }
  const int fuse_high = isp_.IspCommand(kReadFuseHighBits) & 0xFF;
  const int fuse_low = isp_.IspCommand(kReadFuseLowBits) & 0xFF;
  const int lock_bits = isp_.IspCommand(kReadLockBits) & 0xFF;

  std::string& info = isp_.state().chip_info_text;
  // Cutting the stored text back to its signature first keeps a repeated command from stacking a
  // second set of lock and fuse lines under the old one.
  info = SignatureLines(info) + "\n" + shell::FormatInt("Lockbits: %02X\n", lock_bits) +
         shell::FormatInt("Fuse HB: %02X\n", fuse_high) +
         shell::FormatInt("Fuse LB: %02X\n", fuse_low);
  shell_.Message(nullptr, info, kInfoCaption);
}

void ChipService::CalibrateOscillator(ui::Window& window) {
  shell_.SetCurrentWindow(&window);
  if (isp_.ConnectIsp() != 0) {
    shell_.Message(nullptr, kNoConnection, kErrorCaption);
    return;
  }
  // Has to be read before the restart, while the chip is still in serial programming.
  const int calibration = isp_.IspCommand(kReadCalibrationByte) & 0xFF;

  protocol_.RestartFirmware();
  // A failed first handshake gets one more try, after the adapter has been detected anew and the
  // firmware restarted. When the first one succeeds, the handshake below simply runs a second
  // time.
  if (protocol_.Handshake() != protocol::kHandshakeAnswer) {
    if (protocol_.link().DetectAdapter() != 0) {
      shell_.ShowErrorText(shell_.main_window());
      shell_.ClearStatusField();
      return;
    }
    protocol_.RestartFirmware();
  }
  if (protocol_.Handshake() != protocol::kHandshakeAnswer) {
    shell_.SetErrorText(kNoConnection);
    shell_.ReportFailure();
    return;
  }
  // Read before the write, which replaces the value the report shows as old.
  const int old_value = protocol_.ReadCell(protocol::kCalibrationCell);
  if (protocol_.WriteCell(protocol::kCalibrationCell, calibration) != 0) {
    shell_.ClearStatusField();
    return;
  }
  // The caption depends on this read-back, not on the write's result alone: with calibration A3,
  // only a cell that now reads A3 counts as successful.
  const int new_value = protocol_.ReadCell(protocol::kCalibrationCell);

  const std::string report = shell::FormatInt("correct: %02X", calibration) + "\n\n" +
                             shell::FormatInt("old: %02X", old_value) + "\n" +
                             shell::FormatInt("new: %02X", new_value);
  shell_.Message(nullptr, report,
                 new_value == calibration ? kCalibratedCaption : kNotCalibratedCaption);
}

}  // namespace orv::firmware
