#include "platform/system_tick_counter.h"

#include <chrono>

namespace orv::platform {

std::uint32_t SystemTickCounter::NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace orv::platform
