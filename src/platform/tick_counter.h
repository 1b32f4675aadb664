// The millisecond tick counter that every wait of the link busy-waits on.
#pragma once

#include <cstdint>

namespace orv::platform {

class TickCounter {
 public:
  virtual ~TickCounter() = default;
  // Milliseconds since some start; wraps around modulo 2^32.
  virtual std::uint32_t NowMs() = 0;
};

}  // namespace orv::platform
