// Writing the settings form to the controller: the main settings or one
// model memory. Every check runs before the connection, so a refused Write
// sends nothing; the cells then go out in a fixed order.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "protocol/parameter_map.h"
#include "protocol/setup_protocol.h"
#include "settings/form_state.h"
#include "shell/shell.h"
#include "ui/window.h"

namespace orv::settings {

class SettingsWriter {
 public:
  SettingsWriter(shell::Shell& shell, protocol::SetupProtocol& protocol, FormState& form)
      : shell_(shell), protocol_(protocol), form_(form) {}

  // Writes the form of `window` (the main window) to `target`. Shows its
  // outcome in the StatusField and in message boxes.
  void WriteSettings(ui::Window& window, protocol::Block target);

  struct CellWrite {
    int cell;
    int value;
  };

 private:
  // The cell values the form gives, taken and checked before anything is
  // sent.
  struct CellValues {
    // While "auto" the code the Read found; nullopt when nothing was read
    // there: the slot then keeps its value.
    std::optional<int> timing_code;
    bool timing_by_hand = false;
    int brake = 0;
    int control_speed = 0;
    int chopping_code = 0;
    int low_voltage_mode = 0;
    int startup_power = 0;
    int signal_tolerance = 0;
    std::array<int, 3> counters{};  // cells 23, 24, 25
    int blocked_counter = 0;
  };

  // Each returns false after showing its refusal.
  bool CheckLipoCount(ui::Window& window);
  bool CheckRpmControl(ui::Window& window, int brake);
  bool SettleCutoffThreshold(ui::Window& window);
  bool TakeValues(ui::Window& window, protocol::Block target, CellValues& values);
  // The cells of the Write in wire order, with their values.
  std::vector<CellWrite> CellsToWrite(ui::Window& window, protocol::Block target,
                                      const CellValues& values) const;
  // 0 when every cell was written; 1 after a failed WriteCell, or when a stop
  // was asked (reported through the link) before the next cell.
  int WriteCells(const std::vector<CellWrite>& cells);

  void RefuseOwned(ui::Window& window, const char* text);
  void RefuseUnowned(ui::Window& window, const char* text);

  shell::Shell& shell_;
  protocol::SetupProtocol& protocol_;
  FormState& form_;
};

}  // namespace orv::settings
