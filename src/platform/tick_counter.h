// The millisecond tick counter the link's waits are measured on, and the
// fine clock its short holds are measured on.
#pragma once

#include <cstdint>

namespace orv::platform {

class TickCounter {
 public:
  virtual ~TickCounter() = default;
  // Milliseconds since some start; wraps around modulo 2^32.
  virtual std::uint32_t NowMs() = 0;
  // Sleeps until NowMs reads `tick` (a caller that finds it not there yet
  // spins the rest); returns at once when `tick` is not ahead (a tick more
  // than 2^31 ms ahead counts as passed).
  virtual void SleepUntilTick(std::uint32_t tick) = 0;
  // A monotonic clock in nanoseconds, for holds shorter than a tick.
  virtual std::uint64_t NowNs() = 0;
  // Sleeps at least `ns` nanoseconds on that clock.
  virtual void SleepForNs(std::uint64_t ns) = 0;
};

}  // namespace orv::platform
