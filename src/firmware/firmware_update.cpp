#include "firmware/firmware_update.h"

#include <cstdio>
#include <optional>

#include "protocol/parameter_map.h"
#include "shell/text_format.h"

namespace orv::firmware {
namespace {

constexpr std::uint32_t kResetHoldMs = 100;
constexpr std::uint32_t kBootLoaderStartMs = 1000;
constexpr std::uint32_t kProgressAfterMs = 1000;
constexpr std::uint32_t kOkShownMs = 1000;

constexpr const char* kNoSetupQuestion =
    "Compatibility cannot be checked, as setup was not made.\n We advise to run setup first. "
    "\nStart update without setup?";
constexpr const char* kNotSuitable =
    "PC-Program not suitable,\nPlease download the compatible software !";

}  // namespace

FirmwareUpdate::FirmwareUpdate(shell::Shell& shell, protocol::SetupProtocol& protocol,
                               UpdateFile& update_file, settings::FormState& form,
                               platform::TickCounter& ticks)
    : shell_(shell),
      protocol_(protocol),
      link_(protocol.link()),
      update_file_(update_file),
      form_(form),
      ticks_(ticks),
      boot_(protocol.link()) {}

void FirmwareUpdate::ShowInStatus(std::string_view text, bool enable) {
  if (enable) shell_.EnableStatusField(true);
  shell_.SetStatusField(text);
  shell_.RepaintCurrent();
}

void FirmwareUpdate::Message(std::string_view text, std::string_view caption) {
  shell_.Message(nullptr, text, caption);
}

bool FirmwareUpdate::Ask(std::string_view text) {
  if (shell_.desktop().MessageBox(nullptr, text, "Warning!", ui::Buttons::kOkCancel) ==
      ui::Answer::kOk) {
    return true;
  }
  // A stop at the question (Ctrl-C at the prompt) is part of the account.
  if (link_.StopAsked()) link_.ReportStop("", "update: not started");
  return false;
}

void FirmwareUpdate::RestartIntoBootLoader() {
  // Data out stays as the handshake left it: high, which with the clock low
  // asks the controller to start into setup mode and its boot loader.
  link_.SetReset(link::ResetLine::kActive);
  link_.SetClock(0);
  link_.WaitMs(kResetHoldMs);
  link_.SetReset(link::ResetLine::kReleased);
  link_.WaitMs(kBootLoaderStartMs);
}

void FirmwareUpdate::ReadWriteError() {
  // The boot loader may be left inside the command that failed.
  link_.state().command_cut_off = true;
  Message("Read/write error!");
  shell_.ClearStatusField();
}

void FirmwareUpdate::Run(ui::Window& window) {
  shell_.SetCurrentWindow(&window);
  if (link_.state().port_kind == link::PortKind::kParallel) {
    Message("  PORT ?", "ERROR!");
    return;
  }
  shell_.SetStatusField(" ");
  shell_.RepaintCurrent();
  if (update_file_.ChooseUpdateFile() == 0) return;

  UpdateFiles files;
  files.update = OpenFile(update_file_.state().update_path, "r");
  if (!files.update) {
    Message("open error!");
    return;
  }
  // Its result does not matter: a path it refuses is still updated from,
  // with the update file name of the last path it took.
  update_file_.StoreUpdatePath();
  files.CloseAll();
  ShowInStatus(update_file_.state().update_file_name, true);

  if (protocol_.ConnectSetup() != 0) return;
  ShowInStatus("connecting....", true);
  RestartIntoBootLoader();
  if (protocol_.ConnectSetup() != 0) return;
  ShowInStatus("connected", false);

  if (protocol_.ReadCell(protocol::kRcSetupMarkerCell) != protocol::kRcSetupMarker) {
    Message("Available after setup with RC!");
    shell_.ClearStatusField();
    return;
  }
  const int high = protocol_.ReadCell(protocol::kControllerTypeCell);
  const int low = protocol_.ReadCell(protocol::kVersionByteCell);
  form_.version_word = high * 256 + low;
  Update(files);
}

void FirmwareUpdate::Update(UpdateFiles& files) {
  UpdateState& state = update_file_.state();
  const int controller_type = form_.ControllerType();
  if (form_.version_word == protocol::kVersionWordRefused) {
    if (!Ask(kNoSetupQuestion)) {
      shell_.ClearStatusField();
      return;
    }
  } else {
    if (controller_type != protocol::kControllerType20 &&
        controller_type != protocol::kControllerType21) {
      Message(kNotSuitable);
      form_.version_word = protocol::kVersionWordRefused;
      return;
    }
    const CompatibleVersions versions = VersionsFromName(state.update_file_name);
    if (versions[0] != form_.version_word && versions[1] != form_.version_word) {
      Message("File not compatible!");
      shell_.ClearStatusField();
      return;
    }
  }

  files.update = OpenFile(state.update_path, "rb");
  if (!files.update) {
    Message("file error 1 !");
    shell_.ClearStatusField();
    return;
  }
  unsigned char head[2 * 4] = {};
  const std::size_t head_read = std::fread(head, 1, sizeof head, files.update.get());
  files.CloseAll();
  const bool plain = head_read > kKindByteOffset && head[kKindByteOffset] == kRecordColon;
  if (!plain && update_file_.CheckUpdateFile(controller_type) != 0) {
    shell_.ClearStatusField();
    return;
  }
  if (!Ask("Start Update?")) {
    shell_.ClearStatusField();
    return;
  }

  shell_.EnableStatusField(true);
  shell_.RepaintCurrent();
  Progress progress;
  progress.start_ms = ticks_.NowMs();

  if (plain) {
    files.kind = UpdateFileKind::kPlain;
    files.update = OpenFile(state.update_path, "r");
    if (!files.update) {
      Message("file error 2 !");
      shell_.ClearStatusField();
      return;
    }
    // Counted first, so that a plain file shows its progress too.
    progress.record_total = CountPlainRecords(files.update.get());
    std::rewind(files.update.get());
  } else {
    files.kind = UpdateFileKind::kScrambled;
    files.update = OpenFile(state.update_path, "rb");
    if (!files.update) {
      Message("file error 3 !");
      shell_.ClearStatusField();
      return;
    }
    progress.record_total = CountScrambledRecords(files.update.get());
    files.CloseAll();
    // Sets the rolling key back to its start. A file that no longer passes
    // has changed since its first check: nothing of it is sent.
    if (update_file_.CheckUpdateFile(controller_type) != 0) {
      shell_.ClearStatusField();
      return;
    }
    files.update = OpenFile(state.update_path, "rb");
    if (!files.update) {
      Message("file error 3 !");
      shell_.ClearStatusField();
      return;
    }
    if (!files.temp.Open(update_file_.TempFilePath())) {
      files.CloseAll();
      Message("Cannot open temp-file", "ERROR!");
      return;
    }
    std::fseek(files.update.get(), static_cast<long>(kHeaderBytes), SEEK_SET);
  }
  SendRecords(files, progress);
}

void FirmwareUpdate::RemoveTempFile() {
  const std::string temp = update_file_.TempFilePath();
  if (std::remove(temp.c_str()) != 0) std::remove(temp.c_str());
}

bool FirmwareUpdate::StoppedAtPage(UpdateFiles& files, int pages_written) {
  if (!link_.StopAsked()) return false;
  files.CloseAll();
  RemoveTempFile();
  link_.ReportStop(pages_written == 0 ? ""
                                      : "update: " + std::to_string(pages_written) +
                                            (pages_written == 1 ? " page" : " pages") + " written",
                   pages_written == 0
                       ? "update: nothing sent"
                       : "update: the rest of the firmware; the controller needs the update again");
  shell_.ClearStatusField();
  return true;
}

void FirmwareUpdate::SendRecords(UpdateFiles& files, Progress& progress) {
  int current_page = -1;
  bool page_open = false;
  int pages_written = 0;
  ShowInStatus("Updating...", true);
  // The boot loader echoes every byte it loads and the page it writes: a
  // stale sample shows as a mismatch and stops the update, so the link
  // proves none of them (that would make a long update a fifth longer).
  std::optional<link::EchoCheckedAnswers> echo_checked;
  echo_checked.emplace(link_.state());

  while (update_file_.ReadUpdateLine(files) == 0) {
    ++progress.records_sent;
    const ParsedRecord record = update_file_.ParseUpdateLine();
    if (record.kind == ParsedRecord::Kind::kMissingColon) {
      files.CloseAll();
      Message("file error 5 !");
      shell_.ClearStatusField();
      return;
    }
    if (record.kind == ParsedRecord::Kind::kBadCharacter) {
      files.CloseAll();
      shell_.SetErrorText("file error 6!");
      shell_.ClearStatusField();
      shell_.ReportFailure();
      return;
    }
    const int page = record.address / static_cast<int>(kFlashPageBytes);
    const int offset = record.address % static_cast<int>(kFlashPageBytes);
    if (page != current_page) {
      if (page_open) {
        if (boot_.BootWritePage(current_page) != 0) return ReadWriteError();
        ++pages_written;
      }
      if (StoppedAtPage(files, pages_written)) return;
      // One byte names the page: a higher one would load its bytes into the
      // page of its low byte, so it is never selected.
      if (page > kHighestPage) return ReadWriteError();
      current_page = page;
      boot_.BootSelectPage(page);
    }
    if (boot_.BootLoadByte(offset, record.data) != 0) return ReadWriteError();
    page_open = true;

    if (ticks_.NowMs() - progress.start_ms > kProgressAfterMs && progress.record_total > 0) {
      const int percent = progress.records_sent * 100 / progress.record_total;
      ShowInStatus(shell::FormatFloat("%1.0f", percent) + "%", false);
    }
  }

  files.CloseAll();
  RemoveTempFile();
  if (current_page == -1) {
    shell_.SetStatusField(" ");
    Message("file error 4 !");
    shell_.ClearStatusField();
    return;
  }
  if (boot_.BootWritePage(current_page) != 0) return ReadWriteError();
  echo_checked.reset();

  shell_.desktop().Beep();
  ShowInStatus("OK", false);
  link_.WaitMs(kOkShownMs);
  shell_.EnableStatusField(false);
  shell_.RepaintCurrent();
  const int lock_byte = protocol_.ReadCell(protocol::kLockByteCell);
  protocol_.WriteCellSilent(protocol::kLockByteCell, lock_byte | protocol::kLockRcSetupAllowed);
  form_.version_word = protocol::kVersionWordRefused;
}

}  // namespace orv::firmware
