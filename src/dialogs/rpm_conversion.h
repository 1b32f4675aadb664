// The controller's RPM control word and the maximum electrical frequency of
// the motor phase it stands for, per ControllerType. Both directions divide
// with truncation, so a frequency written and read back may come out higher
// (2666 Hz is stored as 46 on type 0x20 and reads back as 2687 Hz).
#pragma once

#include <optional>

namespace orv::dialogs {

// Words above this read as "no frequency" (0 Hz): an erased word is 0xFFFF.
inline constexpr int kRpmWordNone = 65520;

inline constexpr int kTypeRpm20 = 0x20;
inline constexpr int kTypeRpm21 = 0x21;

// f = numerator div (w + offset), w = (numerator div f) - offset.
struct RpmWordConstants {
  int numerator;
  int offset;
};

// nullopt for a ControllerType without an RPM control word conversion.
std::optional<RpmWordConstants> RpmConstantsFor(int controller_type);

// Frequency in Hz of the word `word` (0..65535); nullopt for an unknown type.
std::optional<int> RpmWordToHz(int controller_type, int word);
// The word for a frequency `hz` > 0; nullopt for an unknown type or hz <= 0.
std::optional<int> HzToRpmWord(int controller_type, int hz);

}  // namespace orv::dialogs
