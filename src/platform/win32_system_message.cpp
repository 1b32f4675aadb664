/*
 * Fetches the system's text for an error code in a buffer the system allocates, copies it as
 * UTF-8, frees the buffer and trims the end.
 */
#include "platform/win32_system_message.h"

#include "platform/win32_wide_text.h"

namespace orv::platform {

// In the system's own words, whatever its language's letters.
std::string SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD size = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text =
      size > 0 ? Narrow(std::wstring_view(buffer, size)) : "error " + std::to_string(code);
  if (buffer != nullptr) ::LocalFree(buffer);
  // "Access is denied.\r\n" loses its line feed, carriage return and full stop, so callers can set
  // it inside their own sentences.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

}  // namespace orv::platform
