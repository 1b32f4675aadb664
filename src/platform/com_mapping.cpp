/*
 * Checks one "COMn=DEVICE" text step by step and stores the device under the upper-case COM name,
 * so "com3=..." and "COM3=..." share one entry. The map is written only after the last check has
 * passed.
 */
#include "platform/com_mapping.h"

#include <cctype>
#include <initializer_list>

namespace orv::platform {
namespace {

constexpr std::string_view kComPrefix = "COM";

bool IsComPrefix(std::string_view text) {
  if (text.size() < kComPrefix.size()) return false;
  for (std::size_t i = 0; i < kComPrefix.size(); ++i) {
    // toupper needs a value in the range of unsigned char; a plain char outside ASCII may be
    // negative.
    if (std::toupper(static_cast<unsigned char>(text[i])) != kComPrefix[i]) return false;
  }
  return true;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) on literal + string.
std::string Message(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

}  // namespace

bool ParseComMapping(std::string_view option, std::map<std::string, std::string>* devices,
                     std::string* error) {
  const std::size_t equals = option.find('=');
  if (equals == std::string_view::npos) {
    *error = Message({"expected COMn=/dev/path, got \"", option, "\""});
    return false;
  }
  const std::string_view name = option.substr(0, equals);
  const std::string_view path = option.substr(equals + 1);
  // The length test comes first, so back() never reads an empty name. It also refuses "COM12",
  // which is longer than the prefix and one digit.
  if (name.size() != kComPrefix.size() + 1 || !IsComPrefix(name) || name.back() < '1' ||
      name.back() > '8') {
    *error = Message({"\"", name, "\" is not a port from COM1 to COM8"});
    return false;
  }
  if (!NamesDevice(path)) {
    *error = Message({"the device of ", name, " must be ", DeviceRule()});
    return false;
  }
  if (path.find('\0') != std::string_view::npos) {
    *error = Message({"the device of ", name, " contains a NUL character"});
    return false;
  }
  (*devices)[std::string(kComPrefix) + name.back()] = std::string(path);
  return true;
}

}  // namespace orv::platform
