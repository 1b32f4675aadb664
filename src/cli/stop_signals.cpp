#include "cli/stop_signals.h"

#include <atomic>
#include <csignal>

namespace orv::cli {
namespace {

// The only state a handler may touch: the signal count in the high bits, the
// first signal's number in the low byte.
constexpr int kSignalBits = 8;
constexpr int kSignalMask = (1 << kSignalBits) - 1;
std::atomic<int> signals_seen{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) {
  int seen = signals_seen.load();
  int next = 0;
  do {
    const int first = (seen & kSignalMask) != 0 ? (seen & kSignalMask) : (signal & kSignalMask);
    next = (((seen >> kSignalBits) + 1) << kSignalBits) | first;
  } while (!signals_seen.compare_exchange_weak(seen, next));
}

class ProcessSignals final : public StopSignals {
 public:
  SignalsSeen Seen() const override {
    const int seen = signals_seen.load();
    return {seen >> kSignalBits, seen & kSignalMask};
  }
};

}  // namespace

const StopSignals& InstallStopSignals() {
  static const ProcessSignals process_signals;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  return process_signals;
}

int ExitCodeForSignal(int signal) {
  return 128 + signal;
}

}  // namespace orv::cli
