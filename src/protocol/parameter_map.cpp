/*
 * Converts between the controller's cell values and what the form shows: timing items, chopping
 * frequencies, pulse widths, motor frequencies and cutoff voltages. The functions keep no state.
 * Those that depend on the ControllerType search a small table and return nullopt when it has no
 * row for the type.
 */
#include "protocol/parameter_map.h"

#include <cmath>

#include "shell/text_format.h"

namespace orv::protocol {
namespace {

constexpr double kMsPerPulseCount = 0.0005;
constexpr int kVoltsChars = 8;  // "%8f"

// Threshold conversions per ControllerType. The factors are single-precision
// numbers as the firmware's tables hold them.
struct ThresholdScale {
  int type;
  int multiplier;  // to volts: (multiplier * value) * volts_per_unit
  float volts_per_unit;
  float units_per_volt;  // from volts
};
constexpr ThresholdScale kThresholdScales[] = {
    {kControllerType20, 6, 0.009345794f, 17.833334f},
    {kControllerType21, 10, 0.010752688f, 9.3f},
    {kControllerType40, 10, 0.008f, 12.5f},
};

const ThresholdScale* ScaleOf(int controller_type) {
  for (const ThresholdScale& scale : kThresholdScales) {
    if (scale.type == controller_type) return &scale;
  }
  return nullptr;
}

// RPM control word to frequency: f = numerator div (word + offset).
struct RpmScale {
  int type;
  int numerator;
  int offset;
};
constexpr RpmScale kRpmScales[] = {
    {kControllerType20, 174666, 19},
    {kControllerType21, 162366, 22},
};

}  // namespace

// The position in kTimingCodes is the item: code 4 gives item 2. A code not in the table shows as
// item 1.
int TimingItemForCode(int code) {
  for (std::size_t item = 0; item < kTimingCodes.size(); ++item) {
    if (kTimingCodes[item] == code) return static_cast<int>(item);
  }
  return kTimingItemForUnknownCode;
}

std::optional<int> TimingCodeForItem(int item) {
  if (item < 0 || item >= static_cast<int>(kTimingCodes.size())) return std::nullopt;
  return kTimingCodes[static_cast<std::size_t>(item)];
}

// The code means nothing without the clock: 9 is 7.8 kHz at 8 MHz but 15.6 kHz at 16 MHz.
Chopping ChoppingFromCode(int clock_mhz, int code) {
  if (clock_mhz == kClock16Mhz && code == kChopping15600At16Mhz) return Chopping::k15600Hz;
  if (clock_mhz == kClock16Mhz && code == kChopping7800At16Mhz) return Chopping::k7800Hz;
  if (clock_mhz == kClock8Mhz && code == kChopping7800At8Mhz) return Chopping::k7800Hz;
  return Chopping::kNone;
}

std::optional<int> ChoppingCode(int clock_mhz, Chopping chopping) {
  if (chopping == Chopping::k7800Hz && clock_mhz == kClock8Mhz) return kChopping7800At8Mhz;
  if (chopping == Chopping::k7800Hz && clock_mhz == kClock16Mhz) return kChopping7800At16Mhz;
  if (chopping == Chopping::k15600Hz && clock_mhz == kClock16Mhz) return kChopping15600At16Mhz;
  return std::nullopt;
}

std::string PulseWidthToMs(int high, int low) {
  // High 11 and low 184 make 3000 counts, shown as "1.50".
  const int counts = high * 256 + low;
  return shell::FormatFloat("%1.2f", counts * kMsPerPulseCount);
}

std::optional<int> RpmWordToHz(int controller_type, int word) {
  // With the word at zero or more, the positive offset keeps the divisor above zero.
  if (word < 0) return std::nullopt;
  for (const RpmScale& scale : kRpmScales) {
    if (scale.type == controller_type) return scale.numerator / (word + scale.offset);
  }
  return std::nullopt;
}

std::optional<int> HzToRpmWord(int controller_type, int hz) {
  if (hz <= 0) return std::nullopt;
  for (const RpmScale& scale : kRpmScales) {
    // For 2666 Hz on 0x20, 174666 / 2666 truncates to 65, and 65 - 19 gives word 46. RpmWordToHz
    // then divides by 65 again and gets 2687.
    if (scale.type == controller_type) return scale.numerator / hz - scale.offset;
  }
  return std::nullopt;
}

// Value 100 on 0x21 gives 1000 units, about 10.75 V, shown as "10.8".
std::optional<std::string> ThresholdToVolts(int controller_type, int value) {
  const ThresholdScale* scale = ScaleOf(controller_type);
  if (scale == nullptr) return std::nullopt;
  // Both operands and the product in single precision.
  const float units = static_cast<float>(scale->multiplier * value);
  const float volts = units * scale->volts_per_unit;
  return shell::FormatFloat("%1.1f", static_cast<double>(volts));
}

float FieldVolts(std::string_view text) {
  return shell::ScanFloat(shell::CommaToPoint(text), kVoltsChars).value_or(0.0f);
}

std::optional<int> VoltsToThreshold(int controller_type, std::string_view text) {
  const ThresholdScale* scale = ScaleOf(controller_type);
  if (scale == nullptr) return std::nullopt;
  // The product in double from the two single-precision operands; a
  // fraction of exactly one half stays down.
  const double product =
      static_cast<double>(FieldVolts(text)) * static_cast<double>(scale->units_per_volt);
  const double whole = std::trunc(product);
  int value = static_cast<int>(whole);
  // On 0x40, "7,0" gives 87.5 and stays 87, while "7,1" gives about 88.75 and becomes 89.
  if (product - whole > 0.5) ++value;
  return value;
}

}  // namespace orv::protocol
