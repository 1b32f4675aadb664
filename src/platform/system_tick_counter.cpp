/*
 * Derives both the millisecond tick and the sleep deadlines from the same steady clock, so they
 * agree.
 */
#include "platform/system_tick_counter.h"

#include <chrono>

namespace orv::platform {
namespace {

constexpr std::uint64_t kNsPerMs = 1'000'000;
constexpr std::uint32_t kHalfRange = 0x80000000u;

}  // namespace

std::uint64_t SystemTickCounter::NowNs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t SystemTickCounter::NowMs() { return static_cast<std::uint32_t>(NowNs() / kNsPerMs); }

void SystemTickCounter::SleepUntilTick(std::uint32_t tick) {
  const std::uint64_t now_ns = NowNs();
  // Unsigned subtraction survives the 32-bit wrap: from 0xFFFFFFF0 to 0x10 is 0x20 ahead, while a
  // tick just passed gives a huge value.
  const std::uint32_t ahead = tick - static_cast<std::uint32_t>(now_ns / kNsPerMs);
  if (ahead == 0 || ahead >= kHalfRange) return;
  // Counts in 64-bit milliseconds, which do not wrap with the tick: at 5.7 ms, 2 ahead gives
  // 7,000,000 ns.
  const std::uint64_t tick_ns = (now_ns / kNsPerMs + ahead) * kNsPerMs;
  SleepUntilNs(tick_ns);
}

void SystemTickCounter::SleepForNs(std::uint64_t ns) {
  if (ns > 0) SleepUntilNs(NowNs() + ns);
}

}  // namespace orv::platform
