// The system clock's sleep on POSIX: an absolute clock_nanosleep on the
// monotonic clock that steady_clock reads.
#include <time.h>

#include <cerrno>
#include <cstdint>

#include "platform/system_tick_counter.h"

namespace orv::platform {

void SystemTickCounter::SleepUntilNs(std::uint64_t deadline_ns) {
  constexpr std::uint64_t kNsPerS = 1'000'000'000;
  const timespec deadline{static_cast<time_t>(deadline_ns / kNsPerS),
                          static_cast<long>(deadline_ns % kNsPerS)};
  // A signal ends the sleep early; the deadline stays where it was.
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace orv::platform
