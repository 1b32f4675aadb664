#include "sim/sim_clock.h"

#include <chrono>
#include <thread>

namespace orv::sim {

std::uint32_t VirtualClock::NowMs() {
  now_ns_ += costs_.tick_read_ns;
  ++tick_reads_;
  return static_cast<std::uint32_t>(tick_offset_ms_ + now_ns_ / 1'000'000);
}

void SystemSimClock::Spend(std::uint64_t ns) {
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

std::uint64_t SystemSimClock::NowNs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace orv::sim
