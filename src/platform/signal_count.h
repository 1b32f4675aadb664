// The one lock-free word the stop handlers count in: the signal count in
// the high bits, the first signal's number in the low byte. Safe to call
// from a signal handler.
#pragma once

#include <atomic>

#include "platform/stop_handlers.h"

namespace orv::platform {

inline constexpr int kSignalBits = 8;
inline constexpr int kSignalMask = (1 << kSignalBits) - 1;
static_assert(std::atomic<int>::is_always_lock_free);

// Counts `signal` into `word`; returns the count with it.
inline int CountSignal(std::atomic<int>& word, int signal) {
  int seen = word.load();
  int next = 0;
  do {
    const int first = (seen & kSignalMask) != 0 ? (seen & kSignalMask) : (signal & kSignalMask);
    next = (((seen >> kSignalBits) + 1) << kSignalBits) | first;
  } while (!word.compare_exchange_weak(seen, next));
  return next >> kSignalBits;
}

inline SignalsSeen SignalsIn(const std::atomic<int>& word) {
  const int seen = word.load();
  return {seen >> kSignalBits, seen & kSignalMask};
}

}  // namespace orv::platform
