// Asking a running command to stop: the command line's answer to SIGINT and
// SIGTERM. The logic polls it through the link; the window program never
// asks.
#pragma once

#include <string_view>

namespace orv::link {

enum class StopRequest {
  kNone,
  // Finish what is half done (the cell or the page being written), then stop.
  kAtSafePoint,
  // Not one byte more.
  kNow,
};

class StopSource {
 public:
  virtual ~StopSource() = default;
  virtual StopRequest Requested() const = 0;
  // A command that stopped at its safe point says what it did and did not.
  virtual void Stopped(std::string_view done, std::string_view not_done) = 0;
};

// Thrown out of Link::WaitMs when the stop is kNow; the command line catches
// it, leaves the lines idle and removes what the command left behind.
struct StoppedNow {};

}  // namespace orv::link
