// The window program's own folder when the launcher starts it.
#include "platform/user_data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace orv {
namespace {

TEST(UserDataFolder, XdgDataHomeThenHome) {
  // Joined by std::filesystem so that the expected separators are the platform's own.
  const std::string in_data = (std::filesystem::path("/x/data") / "orventa").string();
  const std::string in_home =
      (std::filesystem::path("/home/u") / ".local" / "share" / "orventa").string();
  EXPECT_EQ(platform::UserDataFolder("/x/data", "/home/u"), in_data);
  // Null, empty and relative values of the first argument all fall back to the home folder; with
  // no home either, the result is empty.
  EXPECT_EQ(platform::UserDataFolder(nullptr, "/home/u"), in_home);
  EXPECT_EQ(platform::UserDataFolder("", "/home/u"), in_home);
  EXPECT_EQ(platform::UserDataFolder("relative", "/home/u"), in_home);
  EXPECT_EQ(platform::UserDataFolder(nullptr, nullptr), "");
}

TEST(UserDataFolder, MadeWithItsParentsAndRefusedWhereAFileStands) {
  testing::TempDir dir;
  const std::string folder = dir.File("data/orventa");
  std::string error;
  ASSERT_TRUE(platform::MakeUserDataFolder(folder, &error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // A folder that already exists counts as success, so the call can be repeated at each start.
  EXPECT_TRUE(platform::MakeUserDataFolder(folder, &error)) << error;

  testing::WriteBytes(dir.File("file"), "x");
  // A regular file in the folder's place is a failure, and the message names its path.
  EXPECT_FALSE(platform::MakeUserDataFolder(dir.File("file"), &error));
  EXPECT_NE(error.find(dir.File("file")), std::string::npos) << error;
}

}  // namespace
}  // namespace orv
