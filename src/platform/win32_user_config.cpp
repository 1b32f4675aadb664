#include <cstdlib>
#include <filesystem>

#include "platform/port_config.h"
#include "platform/utf8_path.h"

namespace orv::platform {

// The roaming application data folder, through the wide environment: a
// user name may hold any letter.
std::string UserPortConfigPath() {
  const wchar_t* app_data = _wgetenv(L"APPDATA");
  if (app_data == nullptr || *app_data == L'\0') return {};
  return Utf8String(std::filesystem::path(app_data) / L"orventa" / L"ports.conf");
}

}  // namespace orv::platform
