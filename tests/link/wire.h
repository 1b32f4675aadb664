// The serial adapter's recorded line events as a compact wire transcript:
// "DTR1", "DTR0", "RTS1", "RTS0", "BRK1" (break set), "BRK0" for escapes and
// "r<n>" for a run of n modem-status reads, in the order they happened.
#pragma once

#include <string>
#include <vector>

#include "sim/emulated_ports.h"

namespace orv::testing {

std::string Wire(const std::vector<sim::LineEvent>& events);

// The transcript of one serial bit cycle sending `bit` with BitDelayCount 1.
std::string SerialBitWire(int bit, bool adapter_detected);

// The bits the adapter's DTR showed at each rising RTS edge.
std::vector<int> BitsAtRisingClock(const std::vector<sim::LineEvent>& events);

// DTR at each CTS sample: the status read that follows the clock-high waits
// of a bit cycle (`reads_before_sample` reads after the last line change).
std::vector<int> DtrAtSamples(const std::vector<sim::LineEvent>& events, int reads_before_sample);

}  // namespace orv::testing
