// The Devices dialog of the Port menu (template 1310): which device each of
// COM1..COM8 opens, chosen from the serial devices the system lists, and
// saved as the user's COM-name mapping (ports.conf) for the next start. It
// never opens a device.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/serial_devices.h"
#include "shell/shell.h"
#include "ui/desktop.h"

namespace orv::dialogs {

struct DevicesSetup {
  // The mapping file; "" when the system names no folder for it.
  std::string config_path;
  // The serial devices there are; empty where the system cannot list them.
  std::function<std::vector<platform::SerialDevice>()> list_devices;
};

class DevicesDialog final : public ui::DialogHandler {
 public:
  DevicesDialog(shell::Shell& shell, DevicesSetup setup)
      : shell_(shell), setup_(std::move(setup)) {}

  // Port menu item "Devices...": runs the dialog modally over `main`; a box
  // instead where the devices cannot be listed or the mapping not be kept.
  void Open(ui::Window& main);

  // Each COM name's drop-down: "standard port" first, then every listed
  // device, then what the mapping names that is not listed now (an
  // unplugged cable, "ftdi:SERIAL"), kept as it is; the mapping's choice
  // selected.
  void OnInit(ui::Window& window) override;
  // Save keeps what is picked in each box, or what is typed there as
  // --port-device takes it (a blank box: the standard port); a typed entry
  // it would refuse is named in a box and nothing is saved.
  void OnCommand(ui::Window& window, int id) override;

 private:
  void Save(ui::Window& window);

  shell::Shell& shell_;
  DevicesSetup setup_;
  // The device path of each drop-down item; "" for the standard port.
  std::vector<std::string> choices_;
};

}  // namespace orv::dialogs
