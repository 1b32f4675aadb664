// The system clock's sleep on Windows, through the standard library.
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/system_tick_counter.h"

namespace orv::platform {

void SystemTickCounter::SleepUntilNs(std::uint64_t deadline_ns) {
  using namespace std::chrono;
  std::this_thread::sleep_until(steady_clock::time_point(nanoseconds(deadline_ns)));
}

}  // namespace orv::platform
