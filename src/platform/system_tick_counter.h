// The system's millisecond tick counter.
#pragma once

#include "platform/tick_counter.h"

namespace orv::platform {

class SystemTickCounter final : public TickCounter {
 public:
  std::uint32_t NowMs() override;
};

}  // namespace orv::platform
