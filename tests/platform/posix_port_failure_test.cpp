// What a user reads when a device does not open, for the errors that a test
// cannot bring about on purpose (a test that runs as root is never refused).
#include "platform/posix_port_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace orv {
namespace {

TEST(PortFailureReason, SaysWhatToDoAboutEachError) {
  struct Case {
    int error_number;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {EACCES, {"permission denied", "sudo adduser $USER dialout", "log out and in again"}},
      {ENOENT, {"does not exist", "--port-device COMn=DEVICE"}},
      {EIO, {"no serial port answers"}},
      {EBUSY, {"is in use by"}},
      {EROFS, {"cannot be opened", "Read-only file system"}},
  };
  const std::string device = "/nonexistent/ttyS7";
  for (const Case& c : cases) {
    errno = 0;
    const std::string reason = platform::ExplainOpenFailure(device, c.error_number);
    EXPECT_EQ(errno, 0) << "the caller's errno changed";
    EXPECT_EQ(reason.rfind(device, 0), 0u) << reason;
    for (const std::string& part : c.says) {
      EXPECT_NE(reason.find(part), std::string::npos) << part << " in: " << reason;
    }
  }
}

}  // namespace
}  // namespace orv
