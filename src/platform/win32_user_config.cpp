#include <cstdlib>
#include <filesystem>

#include "platform/port_config.h"
#include "platform/win32_wide_text.h"

namespace orv::platform {

// The roaming application data folder, through the wide environment: a
// user name may hold any letter.
std::string UserPortConfigPath() {
  const wchar_t* app_data = _wgetenv(L"APPDATA");
  if (app_data == nullptr || *app_data == L'\0') return {};
  return Narrow((std::filesystem::path(app_data) / L"orventa" / L"ports.conf").wstring());
}

}  // namespace orv::platform
