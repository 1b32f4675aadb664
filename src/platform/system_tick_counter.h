// The system's millisecond tick counter and monotonic clock. Sleeps are the
// system's (an absolute-time sleep where there is one). SleepUntilTick sleeps
// to the start of the tick itself: waking a little early to spin the rest
// would cost more processor time than the system's wake-up latency (tens of
// microseconds) costs wall time.
#pragma once

#include "platform/tick_counter.h"

namespace orv::platform {

class SystemTickCounter final : public TickCounter {
 public:
  std::uint32_t NowMs() override;
  void SleepUntilTick(std::uint32_t tick) override;
  std::uint64_t NowNs() override;
  void SleepForNs(std::uint64_t ns) override;

 private:
  // Sleeps until NowNs reads `deadline_ns`; one file per system.
  static void SleepUntilNs(std::uint64_t deadline_ns);
};

}  // namespace orv::platform
