#include "umockdev/event_loop_calls.h"

#include <dlfcn.h>
#include <libusb.h>

namespace orv::testing {
namespace {

EventLoopCalls counted;

}  // namespace

const EventLoopCalls& CountedEventLoopCalls() {
  return counted;
}

void ResetEventLoopCalls() {
  counted = {};
}

}  // namespace orv::testing

// Stands in for libusb's own, which it calls: the program comes first in
// the dynamic linker's search.
extern "C" int libusb_handle_events_timeout_completed(libusb_context* context, timeval* timeout,
                                                      int* completed) {
  using Function = int (*)(libusb_context*, timeval*, int*);
  static const auto real =
      reinterpret_cast<Function>(dlsym(RTLD_NEXT, "libusb_handle_events_timeout_completed"));
  orv::testing::EventLoopCalls& counted = orv::testing::counted;
  ++counted.calls;
  if (timeout != nullptr && timeout->tv_sec == 0 && timeout->tv_usec == 0) ++counted.zero_timeouts;
  return real(context, timeout, completed);
}
