// Windows and Emscripten (the browser, node) have only the C library's
// signal(): its handlers only count. No signal reaches a page.
#include <csignal>

#include "platform/signal_count.h"
#include "platform/stop_handlers.h"

namespace orv::platform {
namespace {

std::atomic<int> signals_seen{0};

extern "C" void OnStopSignal(int signal) {
  CountSignal(signals_seen, signal);
}

}  // namespace

void InstallStopHandlers() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

SignalsSeen StopSignalsSeen() {
  return SignalsIn(signals_seen);
}

}  // namespace orv::platform
