#include "firmware/firmware_update.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "firmware/update_fixture.h"
#include "firmware/update_packer.h"
#include "resources/control_ids.h"

namespace orv {
namespace {

using firmware::FirmwareImage;
using firmware::PackPlain;
using firmware::PackScrambled;
using firmware::UpdateFileName;
using sim::BootCommand;
using testing::FlashMismatch;
using testing::TestImage;
using testing::UpdateRig;

const std::string kName2105 = UpdateFileName('V', 0x2005, 0x2105);

TEST(FirmwareUpdate, PlainFileLandsInTheFlash) {
  UpdateRig rig;
  const FirmwareImage image = TestImage(0x0000, 150);
  const int fds = testing::OpenFileDescriptors();
  rig.RunUpdate(rig.Write(kName2105, PackPlain(image)));
  EXPECT_EQ(rig.Boxes(), (std::vector<std::string>{"Warning!|Start Update?"}));
  EXPECT_EQ(FlashMismatch(rig.boot_loader().flash(), image), "");
  EXPECT_EQ(testing::OpenFileDescriptors(), fds);
  EXPECT_EQ(rig.version_word(), 0xFFFF);
}

}  // namespace
}  // namespace orv
