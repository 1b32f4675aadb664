/*
 * Checks and splits a "COMn=PATH" argument, giving the reason when it is refused.
 */
#include "cli/com_mapping.h"

namespace orv::cli {

// The length is tested first, which keeps name[3] in range. "COM9", "COM10" and "com1" all fail.
bool IsComName(std::string_view name) {
  return name.size() == 4 && name.substr(0, 3) == "COM" && name[3] >= '1' && name[3] <= '8';
}

std::optional<std::pair<std::string, std::string>> ParseComMapping(std::string_view text,
                                                                   std::string* error) {
  // Splits at the first equals sign, so the path may contain more: "COM2=/dev/a=b" gives
  // "/dev/a=b".
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    *error = "expected COMn=PATH, got \"" + std::string(text) + "\"";
    return std::nullopt;
  }
  const std::string_view name = text.substr(0, equals);
  const std::string_view path = text.substr(equals + 1);
  if (!IsComName(name)) {
    *error = "\"" + std::string(name) + "\" is no port name COM1..COM8";
    return std::nullopt;
  }
  if (path.empty() || path.front() != '/') {
    *error = "the device of " + std::string(name) + " must be an absolute path, got \"" +
             std::string(path) + "\"";
    return std::nullopt;
  }
  return std::make_pair(std::string(name), std::string(path));
}

}  // namespace orv::cli
