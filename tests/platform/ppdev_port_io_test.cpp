/*
 * Checks the ppdev backend without parallel-port hardware: how an I/O address becomes a device
 * number and a register, how a device's path is built, and that opening gives null when no usable
 * port is there. The opening tests search a temporary folder or the machine's own /dev. They build
 * their node paths with the function that the first test checks.
 */
#include "platform/ppdev_port_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace orv::platform {
namespace {

TEST(PpdevPortIo, AddressesReachTheRegistersOfThreePorts) {
  struct Case {
    std::uint16_t address;
    std::optional<PpdevRegister> expected;
  };
  // The base picks the device, in the order 0x378, 0x278, 0x3BC, and the offset picks the
  // register: 0x27A is 0x278 + 2, so device 1, control.
  const Case cases[] = {
      {0x378, PpdevRegister{0, ParallelRegister::kData}},
      {0x379, PpdevRegister{0, ParallelRegister::kStatus}},
      {0x37A, PpdevRegister{0, ParallelRegister::kControl}},
      {0x278, PpdevRegister{1, ParallelRegister::kData}},
      {0x279, PpdevRegister{1, ParallelRegister::kStatus}},
      {0x27A, PpdevRegister{1, ParallelRegister::kControl}},
      {0x3BC, PpdevRegister{2, ParallelRegister::kData}},
      {0x3BD, PpdevRegister{2, ParallelRegister::kStatus}},
      {0x3BE, PpdevRegister{2, ParallelRegister::kControl}},
      // Beside the three register blocks.
      {0x377, std::nullopt},
      {0x37B, std::nullopt},
      {0x277, std::nullopt},
      {0x27B, std::nullopt},
      {0x3BB, std::nullopt},
      {0x3BF, std::nullopt},
      {0x0000, std::nullopt},
      {0xFFFF, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PpdevRegisterAt(c.address), c.expected) << std::hex << c.address;
  }
  EXPECT_EQ(PpdevDevicePath("/dev", 0), "/dev/parport0");
  EXPECT_EQ(PpdevDevicePath("/dev", 2), "/dev/parport2");
}

TEST(PpdevPortIo, NoParallelPortWithoutDevices) {
  testing::TempDir empty;
  EXPECT_EQ(PpdevPortIo::OpenIfAvailable(empty.path()), nullptr);
}

TEST(PpdevPortIo, NoParallelPortWhenTheNodesAnswerNoPpdevIoctl) {
  // Files that open but refuse PPGETMODES, as a node of no parallel port does.
  testing::TempDir dir;
  for (int device = 0; device < kPpdevDevices; ++device) {
    testing::WriteBytes(PpdevDevicePath(dir.path(), device), "");
  }
  EXPECT_EQ(PpdevPortIo::OpenIfAvailable(dir.path()), nullptr);
}

TEST(PpdevPortIo, ThisMachineOffersNoParallelPort) {
  for (int device = 0; device < kPpdevDevices; ++device) {
    // One existing node is enough to skip, since opening might then succeed.
    if (::access(PpdevDevicePath("/dev", device).c_str(), F_OK) == 0) {
      GTEST_SKIP() << "this machine has " << PpdevDevicePath("/dev", device);
    }
  }
  EXPECT_EQ(PpdevPortIo::OpenIfAvailable(), nullptr);
}

}  // namespace
}  // namespace orv::platform
