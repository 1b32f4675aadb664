/*
 * Advances virtual time by fixed costs instead of waiting, and takes real time from the steady
 * clock.
 */
#include "sim/sim_clock.h"

#include <chrono>
#include <thread>

namespace orv::sim {

std::uint32_t VirtualClock::NowMs() {
  now_ns_ += costs_.tick_read_ns;
  ++tick_reads_;
  return static_cast<std::uint32_t>(tick_offset_ms_ + now_ns_ / 1'000'000);
}

void VirtualClock::SleepUntilTick(std::uint32_t tick) {
  constexpr std::uint64_t kNsPerMs = 1'000'000;
  constexpr std::uint32_t kHalfRange = 0x80000000u;
  const std::uint64_t ms = now_ns_ / kNsPerMs;
  // The subtraction wraps, so a tick just past the counter's wrap still counts as ahead.
  const std::uint32_t ahead = tick - static_cast<std::uint32_t>(tick_offset_ms_ + ms);
  if (ahead == 0 || ahead >= kHalfRange) return;
  // One read short of the tick: for tick 5 from zero it stops at 4,999,000 ns, and NowMs adds the
  // last 1,000.
  const std::uint64_t wake_ns = (ms + ahead) * kNsPerMs - costs_.tick_read_ns;
  if (wake_ns > now_ns_) now_ns_ = wake_ns;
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
