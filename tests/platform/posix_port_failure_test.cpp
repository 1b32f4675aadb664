// What a user reads when a device does not open, for the errors that a test
// cannot bring about on purpose (a test that runs as root is never refused).
#include "platform/posix_port_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/port_mapping_hint.h"

namespace orv {
namespace {

TEST(PortFailureReason, SaysWhatToDoAboutEachError) {
  struct Case {
    int error_number;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {EACCES, {"permission denied", "sudo adduser $USER dialout", "log out and in again"}},
      {ENOENT, {"does not exist", "is the cable plugged in?"}},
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

// A device that is not there: how to name another one depends on the
// program (Port > Devices... in a window, --port-device on the command
// line) and on whether the COM name is mapped already.
TEST(PortFailureReason, AMissingDeviceSaysHowThisProgramMapsAnother) {
  const platform::PortMappingHint window = platform::WindowPortMappingHint();
  const std::string kCable = "a /dev/ttyUSB or /dev/ttyACM device";
  const std::string unmapped =
      platform::ExplainMissingDevice("/dev/ttyS3", "COM4", false, window, kCable);
  EXPECT_NE(unmapped.find("A USB serial cable is a /dev/ttyUSB or /dev/ttyACM device: choose it "
                          "for COM4 in Port > Devices..."),
            std::string::npos)
      << unmapped;
  const std::string mapped =
      platform::ExplainMissingDevice("/dev/ttyUSB3", "COM4", true, window, kCable);
  EXPECT_NE(mapped.find("COM4 is mapped to /dev/ttyUSB3"), std::string::npos) << mapped;
  EXPECT_NE(mapped.find("choose it for COM4 in Port > Devices..."), std::string::npos) << mapped;
  EXPECT_EQ(mapped.find("USB serial cable is a"), std::string::npos) << mapped;
  const std::string command_line = platform::ExplainMissingDevice(
      "/dev/ttyS3", "COM4", false, platform::PortMappingHint{}, kCable);
  EXPECT_NE(command_line.find("--port-device COM4=DEVICE"), std::string::npos) << command_line;
}

}  // namespace
}  // namespace orv
