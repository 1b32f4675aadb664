// The system clock's sleep in the browser: the page suspends until the
// deadline (web_clock_library.js); Emscripten's own clock_nanosleep would
// spin the processor and ignores absolute deadlines.
#include <cstdint>

#include "platform/system_tick_counter.h"

extern "C" void orv_web_sleep_until_ms(double deadline_ms);

namespace orv::platform {

void SystemTickCounter::SleepUntilNs(std::uint64_t deadline_ns) {
  // NowNs reads the same clock as the library: performance.now() in ms.
  orv_web_sleep_until_ms(static_cast<double>(deadline_ns) / 1e6);
}

}  // namespace orv::platform
