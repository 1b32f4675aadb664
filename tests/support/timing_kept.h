// Every end-to-end run ends with the emulated controller's verdict on the
// link's timing: a breach fails the test that ran it.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "sim/controller.h"

namespace orv::sim {

inline void PrintTo(const TimingBreach& breach, std::ostream* out) {
  *out << breach.t_ns << " ns: " << breach.what;
}

}  // namespace orv::sim

namespace orv::testing {

inline void ExpectTimingKept(const sim::Controller& controller) {
  const sim::TimingRecord& timing = controller.timing();
  if (timing.kept()) return;
  std::string all;
  for (const sim::TimingBreach& breach : timing.breaches()) {
    all += "\n  at " + std::to_string(breach.t_ns) + " ns: " + breach.what;
  }
  ADD_FAILURE() << timing.Summary() << all;
}

}  // namespace orv::testing
