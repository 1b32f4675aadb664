// "COMn=PATH": a COM name mapped to another serial device.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orv::cli {

// COM1..COM8 and an absolute device path; nullopt with a reason in *error.
std::optional<std::pair<std::string, std::string>> ParseComMapping(std::string_view text,
                                                                   std::string* error);

bool IsComName(std::string_view name);

}  // namespace orv::cli
