// libusb's event loop as libftdi and the FTDI backend call it, counted. The
// program that links event_loop_calls.cpp defines
// libusb_handle_events_timeout_completed itself, ahead of libusb's, counts
// each call and hands it on: a call with a zero time-out is a spin.
#pragma once

#include <cstdint>

namespace orv::testing {

struct EventLoopCalls {
  std::uint64_t calls = 0;
  std::uint64_t zero_timeouts = 0;
};

// The calls since the last Reset (on the program's thread; not thread-safe).
const EventLoopCalls& CountedEventLoopCalls();
void ResetEventLoopCalls();

}  // namespace orv::testing
