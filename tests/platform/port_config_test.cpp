// ports.conf: where it lives, what a line may say, writing it back.
#include "platform/port_config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/com_mapping.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

using Mapping = std::map<std::string, std::string>;

// Covers the life of ports.conf: choosing its path from the two environment values, reading it
// over existing mappings, applying it to the path and chip maps, and writing it back. The reading
// tests put text into a temporary file and compare the whole map afterwards, so entries that
// should have stayed are checked along with the new ones. The last test writes with
// WritePortConfig and reads the result through ReadPortConfig.
TEST(PortConfigPath, XdgConfigHomeThenHome) {
  // Joined with the system's separator.
  const std::string in_config =
      (std::filesystem::path("/x/config") / "orventa/ports.conf").string();
  const std::string in_home =
      (std::filesystem::path("/home/u") / ".config" / "orventa/ports.conf").string();
  EXPECT_EQ(platform::PortConfigPath("/x/config", "/home/u"), in_config);
  EXPECT_EQ(platform::PortConfigPath(nullptr, "/home/u"), in_home);
  EXPECT_EQ(platform::PortConfigPath("", "/home/u"), in_home);
  // Only an absolute config folder is used; an empty or relative one is passed over in favour of
  // the home folder.
  EXPECT_EQ(platform::PortConfigPath("relative", "/home/u"), in_home);
  // With neither folder known there is no path, and the result is empty.
  EXPECT_EQ(platform::PortConfigPath(nullptr, nullptr), "");
}

TEST(PortConfig, ReadsLinesOverWhatIsMapped) {
  testing::TempDir dir;
  const std::string path = dir.File("ports.conf");
  // Mixes what a hand-edited file may hold: a comment, a blank line, spaces around an entry, a
  // lower-case name, a Windows line end and COM1 twice, where the later line wins.
  testing::WriteBytes(path,
                      "# my cables\n\nCOM1=/dev/serial/by-id/usb-FTDI_A50285BI\n"
                      "  com3=/dev/ttyUSB1  \r\nCOM1=/dev/ttyUSB0\nCOM4=ftdi:A50285BI\n");
  // COM2 is absent from the file and must survive; COM3 is in it and must change from ttyS2 to
  // ttyUSB1.
  Mapping devices{{"COM2", "/dev/ttyACM0"}, {"COM3", "/dev/ttyS2"}};
  std::string error;
  ASSERT_TRUE(platform::ReadPortConfig(path, &devices, &error)) << error;
  EXPECT_EQ(devices, (Mapping{{"COM1", "/dev/ttyUSB0"},
                              {"COM2", "/dev/ttyACM0"},
                              {"COM3", "/dev/ttyUSB1"},
                              {"COM4", "ftdi:A50285BI"}}));

  // Applied as --port-device options: paths and FTDI chips apart, and a
  // COM name mapped both ways keeps the file's mapping.
  Mapping paths{{"COM4", "/dev/ttyS3"}};
  std::map<std::string, platform::FtdiSelector> chips;
  ASSERT_TRUE(platform::ApplyPortConfig(path, &paths, &chips, &error)) << error;
  // COM4 had a path before the call. The file gives it a chip, so the path entry has to go, or the
  // name would be mapped both ways.
  EXPECT_EQ(paths, (Mapping{{"COM1", "/dev/ttyUSB0"}, {"COM3", "/dev/ttyUSB1"}}));
  // Checked before the lookup below, since operator[] would add a missing COM4 by itself.
  ASSERT_EQ(chips.size(), 1u);
  EXPECT_EQ(chips["COM4"].serial, "A50285BI");
}

TEST(PortConfig, AMissingFileMapsNothingAndABrokenOneRefusesAll) {
  testing::TempDir dir;
  Mapping devices{{"COM2", "/dev/ttyACM0"}};
  std::string error;
  // A file that does not exist counts as success, so a user without one gets no error.
  EXPECT_TRUE(platform::ReadPortConfig(dir.File("none.conf"), &devices, &error));
  EXPECT_EQ(devices, (Mapping{{"COM2", "/dev/ttyACM0"}}));

  struct Case {
    const char* text;
    std::string error;
  };
  const Case cases[] = {
      {"COM1=/dev/ttyUSB0\nCOM9=/dev/ttyUSB1\n",
       ", line 2: \"COM9\" is not a port from COM1 to COM8"},
      {"COM1 /dev/ttyUSB0\n", ", line 1: expected COMn=/dev/path, got \"COM1 /dev/ttyUSB0\""},
      {"COM1=ttyUSB0\n",
       ", line 1: the device of COM1 must be " + std::string(platform::DeviceRule())},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("broken.conf");
    testing::WriteBytes(path, c.text);
    EXPECT_FALSE(platform::ReadPortConfig(path, &devices, &error)) << c.text;
    // The message starts with the file's path, followed by the line number counted from 1.
    EXPECT_EQ(error, path + c.error);
    EXPECT_EQ(devices, (Mapping{{"COM2", "/dev/ttyACM0"}})) << c.text;
  }
}

TEST(PortConfig, WrittenMappingReadsBackAndReplacesTheOldFile) {
  testing::TempDir dir;
  const std::string path = dir.File("config/orventa/ports.conf");  // folders made as needed
  const Mapping devices{{"COM1", "/dev/serial/by-id/usb-FTDI_A50285BI"}, {"COM4", "/dev/ttyS0"}};
  std::string error;
  // This first version is there to be replaced: if its COM2 entry showed up in the read-back, the
  // second write would have added to the file.
  ASSERT_TRUE(platform::WritePortConfig(path, {{"COM2", "/dev/ttyUSB9"}}, &error)) << error;
  ASSERT_TRUE(platform::WritePortConfig(path, devices, &error)) << error;
  // Starts empty, so everything in it afterwards came from the file.
  Mapping read;
  ASSERT_TRUE(platform::ReadPortConfig(path, &read, &error)) << error;
  EXPECT_EQ(read, devices);
  // No file with the ".new" ending may remain next to the finished one.
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  // A folder in the way: a clear failure, no file.
  testing::WriteBytes(dir.File("blocked"), "");
  // "blocked" is an ordinary file, so no folder of that name can be made; the error has to mention
  // it.
  EXPECT_FALSE(platform::WritePortConfig(dir.File("blocked/ports.conf"), devices, &error));
  EXPECT_NE(error.find("blocked"), std::string::npos) << error;
}

}  // namespace
}  // namespace orv
