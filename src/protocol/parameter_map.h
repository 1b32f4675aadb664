// The controller's parameter cells: one named constant per cell, the values
// with a special meaning, the settings block layout, the bits of the option
// and feature bytes, and the conversions between cell values and what the
// form shows. Pure data and arithmetic; no input or output.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv::protocol {

// Cells.
inline constexpr int kStopPulseLowCell = 4;  // RC pulse widths in 0.5 us, high byte next
inline constexpr int kStopPulseHighCell = 5;
inline constexpr int kNeutralPulseLowCell = 6;
inline constexpr int kNeutralPulseHighCell = 7;
inline constexpr int kFullSpeedPulseLowCell = 8;
inline constexpr int kFullSpeedPulseHighCell = 9;
inline constexpr int kMainOptionByteCell = 10;
inline constexpr int kRpmControlMarkerCell = 11;
inline constexpr int kRcSetupMarkerCell = 12;
inline constexpr int kLockByteCell = 13;
inline constexpr int kControlSpeedCell = 14;
inline constexpr int kCalibrationCell = 15;
inline constexpr int kMainChoppingCodeCell = 16;
inline constexpr int kMainBrakeCell = 17;
inline constexpr int kMainTimingCodeCell = 18;
inline constexpr int kMainStartupPowerCell = 19;
inline constexpr int kMainOvertempCell = 20;
inline constexpr int kMainCutoffThresholdCell = 21;
inline constexpr int kMainLowVoltageModeCell = 22;
inline constexpr int kTransmitterCounterCell = 23;
inline constexpr int kOvertempCounterCell = 24;
inline constexpr int kUndervoltageCounterCell = 25;
inline constexpr int kSignalToleranceCell = 26;
inline constexpr int kRpmWordHighCell = 27;
inline constexpr int kRpmWordLowCell = 28;
inline constexpr int kClockMhzCell = 30;
inline constexpr int kFeatureByteCell = 31;
inline constexpr int kControllerTypeCell = 32;  // VersionWord high byte
inline constexpr int kVersionByteCell = 33;     // VersionWord low byte
inline constexpr int kBlockedCounterCell = 34;
inline constexpr int kNeededSoftwareCell = 35;
inline constexpr int kRpmPValueCell = 36;
inline constexpr int kRpmIValueCell = 37;
inline constexpr int kMemory1FirstCell = 40;  // 40..47
inline constexpr int kMemory2FirstCell = 50;  // 50..57
inline constexpr int kLogFillFirstCell = 59;  // 59..63, ControllerType 0x40
inline constexpr int kLogFillLastCell = 63;
inline constexpr int kLogFill = 255;  // what the log Write leaves in 59..63

// Values with a special meaning.
inline constexpr int kRcSetupMarker = 102;    // cell 12 once set up with the transmitter
inline constexpr int kRpmControlMarker = 85;  // cell 11 while RPM control is set up
inline constexpr int kEmptyMemory = 255;      // chopping code of an empty model memory
inline constexpr int kSoftwareVersion = 32;   // ours; cell 35 above it needs a newer program
// VersionWord above this: no settings have been read.
inline constexpr int kSettingsReadLimit = 40000;
inline constexpr int kVersionWordAtStart = 50000;
inline constexpr int kVersionWordRefused = 0xFFFF;

// ControllerTypes (VersionWord high byte).
inline constexpr int kControllerType20 = 0x20;
inline constexpr int kControllerType21 = 0x21;
inline constexpr int kControllerType40 = 0x40;

inline constexpr int ControllerTypeOf(int version_word) {
  return (version_word >> 8) & 0xFF;
}
// Model memories exist when the low twelve bits are 3 or more: from version
// byte 3 on for ControllerType 0x20, always for 0x21 (its type bit 8 counts).
inline constexpr int kFirstVersionWithMemories = 3;
inline constexpr bool HasModelMemories(int version_word) {
  return (version_word & 0x0FFF) >= kFirstVersionWithMemories;
}
// The settings Write refuses "reduce power" with RPM control when the
// VersionWord's top four bits are 8 or more.
inline constexpr bool RefusesReducePowerWithRpmControl(int version_word) {
  return (version_word & 0xF000) >= 0x8000;
}
// ControllerTypes 0x20 to 0x2F.
inline constexpr bool IsType2x(int version_word) {
  return (version_word & 0xF000) == 0x2000;
}
// The locks of the LockByte exist from version 3 on, except on the
// ControllerTypes 0x80 to 0x8F.
inline constexpr int kFirstVersionWithLocks = 3;
inline constexpr bool HasLocks(int version_word) {
  return (version_word & 0x0FFF) >= kFirstVersionWithLocks && (version_word & 0xF000) != 0x8000;
}

// The eight settings kept as main settings and in each model memory.
enum class Block { kMain, kMemory1, kMemory2 };
enum class Slot {
  kOptionByte,
  kChoppingCode,
  kBrake,
  kTimingCode,
  kStartupPower,
  kOvertemp,
  kCutoffThreshold,
  kLowVoltageMode,
};
inline constexpr int kSlotCount = 8;
inline constexpr std::array<std::array<int, kSlotCount>, 3> kBlockCells = {{
    {kMainOptionByteCell, kMainChoppingCodeCell, kMainBrakeCell, kMainTimingCodeCell,
     kMainStartupPowerCell, kMainOvertempCell, kMainCutoffThresholdCell, kMainLowVoltageModeCell},
    {40, 41, 42, 43, 44, 45, 46, 47},
    {50, 51, 52, 53, 54, 55, 56, 57},
}};
inline constexpr int BlockCell(Block block, Slot slot) {
  return kBlockCells[static_cast<std::size_t>(block)][static_cast<std::size_t>(slot)];
}

// OptionByte bits.
inline constexpr std::uint8_t kOptionTimingByHand = 0x01;
inline constexpr std::uint8_t kOptionUnused = 0x02;          // always written 0
inline constexpr std::uint8_t kOptionForwardReverse = 0x04;  // main settings only
inline constexpr std::uint8_t kOptionRpmLimit = 0x08;
inline constexpr std::uint8_t kOptionFreeWheeling = 0x10;
inline constexpr std::uint8_t kOptionRpmControl = 0x20;  // main settings only
inline constexpr std::uint8_t kOptionBrake = 0x40;
inline constexpr std::uint8_t kOptionBlockedMotor = 0x80;

// LockByte bits. RC setup allowed clear: the setup with the transmitter is
// locked.
inline constexpr std::uint8_t kLockRcSetupAllowed = 0x01;
inline constexpr std::uint8_t kLockTestprogramLocked = 0x02;

// FeatureByte bits: what the firmware offers.
inline constexpr std::uint8_t kFeatureChopping156 = 0x01;
inline constexpr std::uint8_t kFeatureBlockedMotor = 0x02;  // with its counter in cell 34
inline constexpr std::uint8_t kFeatureRpmControl = 0x04;
inline constexpr std::uint8_t kFeatureForwardReverse = 0x08;
inline constexpr std::uint8_t kFeatureFreeWheeling = 0x10;

// Timing: the items of the timing combo box and their codes.
inline constexpr std::array<int, 5> kTimingCodes = {1, 2, 4, 8, 16};
inline constexpr int kTimingAutoItem = 5;
inline constexpr int kTimingItemForUnknownCode = 1;
// The item shown for a code while timing is set by hand.
int TimingItemForCode(int code);
// The code of items 0..4; nullopt for "auto" and anything else.
std::optional<int> TimingCodeForItem(int item);

// Chopping frequency from the chopping code and the processor clock.
enum class Chopping { kNone, k7800Hz, k15600Hz };
inline constexpr int kClock8Mhz = 8;
inline constexpr int kClock16Mhz = 16;
inline constexpr int kChopping7800At8Mhz = 9;
inline constexpr int kChopping7800At16Mhz = 10;
inline constexpr int kChopping15600At16Mhz = 9;
Chopping ChoppingFromCode(int clock_mhz, int code);
// nullopt where the clock cannot run the frequency (15.6 kHz at 8 MHz) or
// the clock is unknown.
std::optional<int> ChoppingCode(int clock_mhz, Chopping chopping);

// EMF brake: the item index of the brake combo box is the cell value.
inline constexpr int kBrakeOffItem = 0;

// Overtemperature protection.
inline constexpr int kOvertempOn = 3;
inline constexpr int kOvertempOff = 1;

// LowVoltageMode.
inline constexpr int kLowVoltageIgnore = 1;
inline constexpr int kLowVoltageReducePower = 2;
inline constexpr int kLowVoltageSwitchOff = 3;

// Signal tolerance of the receiver signal.
inline constexpr int kToleranceSmall = 1;
inline constexpr int kToleranceMedium = 2;
inline constexpr int kToleranceHigh = 3;

// CutoffThreshold: automatic thresholds; 1..254 is a fixed voltage.
inline constexpr int kCutoffNicdAuto = 255;  // 0.8 V per NiCd/NiMH cell
inline constexpr int kCutoffLipoAuto = 0;

// Control speed and startup power.
inline constexpr int kMinPower = 1;
inline constexpr int kMaxPower = 50;

// RPM control word: 0 or above this means RPM control was never set up.
inline constexpr int kRpmControlValueLimit = 65000;

// Text of (high * 256 + low) * 0.5 us in milliseconds, "%1.2f".
std::string PulseWidthToMs(int high, int low);
// The maximum motor-phase frequency of an RPM control word; nullopt for a
// ControllerType without the conversion.
std::optional<int> RpmWordToHz(int controller_type, int word);
// The RPM control word for a frequency hz > 0; nullopt for a ControllerType
// without the conversion or hz <= 0. Both directions truncate, so a frequency
// written and read back may come out higher (2666 Hz reads 2687 Hz on 0x20).
std::optional<int> HzToRpmWord(int controller_type, int hz);
// Words above this read as "no frequency": an erased word is 0xFFFF.
inline constexpr int kRpmWordNone = 65520;
// "%1.1f" volts of a fixed threshold 1..254; nullopt for a ControllerType
// without a threshold factor.
std::optional<std::string> ThresholdToVolts(int controller_type, int value);
// The voltage a field holds: a decimal comma counts as a point, "%8f" into
// a float; no number is 0 V.
float FieldVolts(std::string_view text);
// The threshold of the voltage a field holds, rounded with fractions above
// 0.5 up; nullopt for a ControllerType without a threshold factor.
std::optional<int> VoltsToThreshold(int controller_type, std::string_view text);

}  // namespace orv::protocol
