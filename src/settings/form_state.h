// The settings form state kept between commands: what the last Read found
// and what the interlocks and the Write work on.
#pragma once

#include <cstdint>
#include <optional>

#include "protocol/parameter_map.h"

namespace orv::settings {

// The VersionWord's special values live with the cells they come from.
using protocol::kSettingsReadLimit;
using protocol::kVersionWordAtStart;
using protocol::kVersionWordRefused;

// Cells of the slots for which the form can show no choice (a value outside
// its items checks no button), as the last Read found them; nullopt where it
// did not read them. A Write gives such a slot back the controller's value.
struct CellsAsRead {
  std::optional<int> timing_code;  // what "auto" writes
  std::optional<int> chopping_code;
  std::optional<int> low_voltage_mode;
  std::optional<int> signal_tolerance;
};

struct FormState {
  int version_word = kVersionWordAtStart;  // cell 32 * 256 + cell 33
  std::uint8_t feature_byte = 0;           // cell 31
  std::uint8_t option_byte = 0;
  std::uint8_t clock_mhz = 0;  // cell 30
  int cutoff_threshold = 0;    // 255 NiCd/NiMH auto, 0 LiPo auto
  int rpm_control_value = 0;   // 0 = none known
  int lipo_count = 0;
  CellsAsRead as_read;

  bool SettingsRead() const { return version_word <= kSettingsReadLimit; }
  int ControllerType() const { return protocol::ControllerTypeOf(version_word); }
};

}  // namespace orv::settings
