/*
 * Works out the user's data folder from values passed in, and creates it in a separate step, so
 * asking for the path touches no disk.
 */
#include "platform/user_data_folder.h"

#include <filesystem>
#include <system_error>

namespace orv::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "orventa";

bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

std::string UserDataFolder(const char* xdg_data_home, const char* home) {
  // The slash is tested by itself because on Windows a path like /data has no drive and
  // is_absolute is false.
  if (Set(xdg_data_home) && (*xdg_data_home == '/' || fs::path(xdg_data_home).is_absolute())) {
    return (fs::path(xdg_data_home) / kFolderName).string();
  }
  if (Set(home)) return (fs::path(home) / ".local" / "share" / kFolderName).string();
  return {};
}

bool MakeUserDataFolder(const std::string& folder, std::string* error) {
  std::error_code failure;
  fs::create_directories(folder, failure);
  if (failure) {
    *error = folder + ": " + failure.message();
    return false;
  }
  // Checked separately so that a plain file already at this path also ends in false with a reason.
  if (!fs::is_directory(folder, failure)) {
    *error = folder + ": not a folder";
    return false;
  }
  return true;
}

}  // namespace orv::platform
