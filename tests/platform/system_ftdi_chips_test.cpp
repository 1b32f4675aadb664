// The libftdi1 layer with no FTDI chip on the bus. These run only inside
// umockdev-run (ctest's system_ftdi_chips_on_empty_bus): there the USB
// device tree is an empty one of the test's own, so no real device is ever
// enumerated, reset or detached. Anywhere else they skip.
#include "platform/system_ftdi_chips.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace orv::platform {
namespace {

const char* MockDeviceTree() {
  return std::getenv("UMOCKDEV_DIR");
}

struct MissingCase {
  FtdiSelector selector;
  std::string named;  // what the message must name
};

TEST(SystemFtdiChips, MissingChipIsANamedFailure) {
  if (MockDeviceTree() == nullptr) GTEST_SKIP() << "needs umockdev-run's empty device tree";
  const MissingCase cases[] = {
      {{kFtdiVendorId, 0x6001, ""}, "0403:6001"},
      {{kFtdiVendorId, 0x6014, "A50285BI"}, "0403:6014 with serial \"A50285BI\""},
      {{}, "0403:6001, 0403:6015 or 0403:6014"},
  };
  for (const MissingCase& c : cases) {
    SystemFtdiChips chips;
    std::string error;
    EXPECT_EQ(chips.Open(c.selector, &error), nullptr);
    EXPECT_NE(error.find("no FTDI device " + c.named), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace orv::platform
