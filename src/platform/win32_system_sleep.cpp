// The system clock's sleep on Windows, through the standard library. Its
// sleeps wake at the system timer's ticks (often 15.6 ms apart): a short
// one (the link's holds, its polls of a USB cable's status copy) is spun on
// the clock instead, yielding the processor between reads.
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/system_tick_counter.h"

namespace orv::platform {
namespace {

constexpr std::uint64_t kSpunBelowNs = 2'000'000;

}  // namespace

void SystemTickCounter::SleepUntilNs(std::uint64_t deadline_ns) {
  using namespace std::chrono;
  const steady_clock::time_point deadline{nanoseconds(deadline_ns)};
  if (deadline - steady_clock::now() >= nanoseconds(kSpunBelowNs)) {
    std::this_thread::sleep_until(deadline);
    return;
  }
  while (steady_clock::now() < deadline) std::this_thread::yield();
}

}  // namespace orv::platform
