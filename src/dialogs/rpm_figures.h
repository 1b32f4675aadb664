// The four figures of the RPM-Control dialog, from a maximum electrical
// frequency (after a Read or Write) or from a desired rotor speed
// (Calculate). The arithmetic is the controller setup's own: integer
// division that truncates, single-precision products, truncation to int.
#pragma once

#include "shell/setup_file.h"

namespace orv::dialogs {

struct RpmFigures {
  int frequency_hz = 0;    // elec. freq. motorphase, Hz
  int electrical_rpm = 0;  // elec. freq. motorphase, RPM
  int motor_rpm = 0;       // motor-RPM
  int rotor_speed = 0;     // desired rotorspeed, RPM (from a frequency only)
};

// From the frequency `hz`: 60 hz, (120 hz) div poles, and the rotor speed
// (2 trunc(60 hz / ratio)) div poles with the quotient in single precision.
RpmFigures FiguresFromFrequency(int hz, const shell::MotorData& motor);

// From the rotor speed `rpm`: m = rpm * ratio (single precision), motor RPM
// trunc(m), electrical RPM trunc(poles * m * 0.5), frequency
// trunc(poles * m * 0.008333334f). rotor_speed stays 0 (not shown).
RpmFigures FiguresFromRotorSpeed(int rpm, const shell::MotorData& motor);

// Truncation toward zero that saturates at the ends of int instead of
// leaving an out-of-range conversion undefined.
int TruncToInt(double value);

}  // namespace orv::dialogs
