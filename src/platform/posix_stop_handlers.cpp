#include <signal.h>
#include <unistd.h>

#include "platform/signal_count.h"
#include "platform/stop_handlers.h"

namespace orv::platform {
namespace {

std::atomic<int> signals_seen{0};

// How long a second signal leaves the program to end by itself.
constexpr unsigned kGraceSeconds = 1;

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked call returns
  ::sigaction(signal, &action, nullptr);
}

extern "C" void OnGraceOver(int) {
  ::_exit(128 + SignalsIn(signals_seen).first);
}

extern "C" void OnStopSignal(int signal) {
  if (CountSignal(signals_seen, signal) != 2) return;
  Handle(SIGINT, SIG_DFL);
  Handle(SIGTERM, SIG_DFL);
  Handle(SIGALRM, OnGraceOver);
  ::alarm(kGraceSeconds);
}

}  // namespace

void InstallStopHandlers() {
  Handle(SIGINT, OnStopSignal);
  Handle(SIGTERM, OnStopSignal);
}

SignalsSeen StopSignalsSeen() {
  return SignalsIn(signals_seen);
}

}  // namespace orv::platform
