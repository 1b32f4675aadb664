// The machine's FTDI chips. The build picks the backend: libftdi1 where it
// is found, otherwise one that opens nothing and says so.
#pragma once

#include "platform/ftdi_chip.h"

namespace orv::platform {

class SystemFtdiChips final : public FtdiChips {
 public:
  std::unique_ptr<FtdiChip> Open(const FtdiSelector& selector, std::string* error) override;
};

}  // namespace orv::platform
