// "Open Update File": new controller firmware from an update file, through
// the controller's boot loader after the setup handshake.
//
// The update checks the controller (set up with the transmitter, a type and
// version the file's name fits), asks before it starts, then sends the
// records: each record loads one byte into its 64-byte page; a page is
// written when the records move to another page and at the end. Every stop
// shows its message and closes every file the update opened.
#pragma once

#include <cstdint>

#include "firmware/boot_loader_commands.h"
#include "firmware/update_file.h"
#include "platform/tick_counter.h"
#include "protocol/setup_protocol.h"
#include "settings/form_state.h"
#include "shell/shell.h"

namespace orv::firmware {

// One byte names the page on the wire.
inline constexpr int kHighestPage = 255;

class FirmwareUpdate {
 public:
  FirmwareUpdate(shell::Shell& shell, protocol::SetupProtocol& protocol, UpdateFile& update_file,
                 settings::FormState& form, platform::TickCounter& ticks);

  // The whole command for the main window.
  void Run(ui::Window& window);

 private:
  struct Progress {
    int record_total = 0;
    int records_sent = 0;
    std::uint32_t start_ms = 0;
  };

  void ShowInStatus(std::string_view text, bool enable);
  void Message(std::string_view text, std::string_view caption = "");
  bool Ask(std::string_view text);
  void RestartIntoBootLoader();
  // Steps from the version checks to the end; files are closed on return.
  void Update(UpdateFiles& files);
  void SendRecords(UpdateFiles& files, Progress& progress);
  void ReadWriteError();
  void RemoveTempFile();
  // After a page written (or before the first): when a stop was asked,
  // closes the files, removes the temporary file, reports how far the
  // update came and returns true.
  bool StoppedAtPage(UpdateFiles& files, int pages_written);

  shell::Shell& shell_;
  protocol::SetupProtocol& protocol_;
  link::Link& link_;
  UpdateFile& update_file_;
  settings::FormState& form_;
  platform::TickCounter& ticks_;
  BootLoaderCommands boot_;
};

}  // namespace orv::firmware
