// The system's millisecond tick counter and monotonic clock. Sleeps are the
// system's (an absolute-time sleep where there is one).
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

// How far before a tick SleepUntilTick wakes, to absorb the system's
// wake-up latency; the rest of the wait is spun.
inline constexpr std::uint64_t kWakeMarginNs = 150'000;

}  // namespace orv::platform
