/*
 * Turns the line events recorded from the emulated adapter into values a test can compare: a text
 * transcript, or the DTR levels at chosen moments. Wire folds neighbouring status reads into one
 * count, and SerialBitWire builds the text expected from it for a single bit. The functions work
 * on their arguments alone and keep no state between calls.
 */
#include "link/wire.h"

namespace orv::testing {
namespace {

using platform::LineEscape;
using sim::LineEvent;

std::string EscapeName(LineEscape escape) {
  switch (escape) {
    case LineEscape::kSetDtr:
      return "DTR1";
    case LineEscape::kClrDtr:
      return "DTR0";
    case LineEscape::kSetRts:
      return "RTS1";
    case LineEscape::kClrRts:
      return "RTS0";
    case LineEscape::kSetBreak:
      return "BRK1";
    case LineEscape::kClrBreak:
      return "BRK0";
  }
  return "?";
}

}  // namespace

std::string Wire(const std::vector<LineEvent>& events) {
  std::string wire;
  int reads = 0;
  auto put = [&wire](const std::string& token) {
    if (!wire.empty()) wire += ' ';
    wire += token;
  };
  for (const LineEvent& event : events) {
    if (event.kind == LineEvent::Kind::kStatusRead) {
      ++reads;
      continue;
    }
    // A run of reads ends at the next escape, so its count goes out before that escape's token.
    if (reads > 0) put("r" + std::to_string(reads));
    reads = 0;
    put(EscapeName(event.escape));
  }
  // Reads after the last escape have no later event to write them out.
  if (reads > 0) put("r" + std::to_string(reads));
  return wire;
}

std::string SerialBitWire(int bit, bool adapter_detected) {
  // Each wait is BitDelay(2): 10 polls. The CTS sample sits between the
  // two waits of the clock-high half.
  std::string wire = bit != 0 ? "DTR1 r10 RTS1 " : "DTR0 r10 RTS1 ";
  if (adapter_detected) wire += "r10 DTR1 ";
  // 21 is 10 polls, the CTS sample and 10 more polls, with no line change to split the run.
  return wire + "r21 RTS0 r10";
}

std::vector<int> BitsAtRisingClock(const std::vector<LineEvent>& events) {
  std::vector<int> bits;
  for (const LineEvent& event : events) {
    if (event.kind == LineEvent::Kind::kEscape && event.escape == LineEscape::kSetRts) {
      bits.push_back(event.dtr);
    }
  }
  return bits;
}

std::vector<int> DtrAtSamples(const std::vector<LineEvent>& events, int reads_before_sample) {
  std::vector<int> dtr;
  int reads_since_change = 0;
  for (const LineEvent& event : events) {
    if (event.kind == LineEvent::Kind::kEscape) {
      reads_since_change = 0;
      continue;
    }
    // Compared before counting: with 10, the eleventh read since the last change is the sample.
    if (event.rts == 1 && reads_since_change == reads_before_sample) dtr.push_back(event.dtr);
    ++reads_since_change;
  }
  return dtr;
}

}  // namespace orv::testing
