/*
 * Derives the dialog's figures in two directions, from a frequency with 64-bit integers and from a
 * rotor speed with single-precision products. Both start from the motor's pole count and gear
 * ratio and bring every result back into int by saturating. The order of the truncations decides
 * the last digit shown, so regrouping a formula can change the figures.
 */
#include "dialogs/rpm_figures.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace orv::dialogs {
namespace {

// Slightly above 1/120: pole pairs times revolutions per second.
constexpr float kPerMinuteToHzPerPole = 0.008333334f;

int ClampToInt(std::int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// Pole counts are never 0 in memory (a 0 loads as 2); keep the division
// safe all the same.
int PolesDivisor(int poles) {
  return poles == 0 ? 2 : poles;
}

}  // namespace

int TruncToInt(double value) {
  // A frequency of 0 with a gear ratio of 0 gives 0 / 0, which ends up here as 0; a positive
  // frequency with ratio 0 gives infinity and saturates below.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(value);
}

RpmFigures FiguresFromFrequency(int hz, const shell::MotorData& motor) {
  const std::int64_t poles = PolesDivisor(motor.poles);
  // 64 bits, because 60 * hz no longer fits an int above about 35.7 million Hz.
  const std::int64_t per_minute = std::int64_t{60} * hz;
  const float rotor = static_cast<float>(per_minute) / motor.gear_ratio;
  RpmFigures figures;
  figures.frequency_hz = hz;
  figures.electrical_rpm = ClampToInt(per_minute);
  // With 700 Hz, 14 poles and ratio 10, per_minute is 42000, so the motor turns at 84000 / 14 =
  // 6000 RPM and the rotor at 2 * 4200 / 14 = 600.
  figures.motor_rpm = ClampToInt(2 * per_minute / poles);
  figures.rotor_speed = ClampToInt(2 * std::int64_t{TruncToInt(rotor)} / poles);
  return figures;
}

RpmFigures FiguresFromRotorSpeed(int rpm, const shell::MotorData& motor) {
  const float m = static_cast<float>(rpm) * motor.gear_ratio;
  // The pole count is only a factor here, so it needs no PolesDivisor. 600 RPM with ratio 10 and
  // 14 poles gives m = 6000, then 42000 electrical RPM and 700 Hz.
  const float poles = static_cast<float>(motor.poles);
  RpmFigures figures;
  figures.motor_rpm = TruncToInt(m);
  figures.electrical_rpm = TruncToInt(static_cast<double>(poles * m) * 0.5);
  figures.frequency_hz = TruncToInt(poles * m * kPerMinuteToHzPerPole);
  return figures;
}

}  // namespace orv::dialogs
