// The `write` input: a JSON file of fields and --set NAME=VALUE
// options over it, checked for the main settings and for a model memory.
// Any input either gives an edit or a reason, never a crash.
//
// Input: the file's text, then after a zero byte the options, one a line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "settings/settings_edit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orv;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = std::min(input.find('\0'), input.size());
  std::vector<std::string> options;
  for (std::size_t start = split + 1; start < input.size();) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    options.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }

  std::string error;
  const std::optional<nlohmann::json> fields =
      settings::ParseFieldsFile(std::string(input.substr(0, split)), &error);
  if (!fields) {
    fuzz::Require(!error.empty(), "a refused file has its reason");
    return 0;
  }
  for (const settings::EditTarget target :
       {settings::EditTarget::kMainSettings, settings::EditTarget::kModelMemory}) {
    error.clear();
    if (!settings::MakeSettingsEdit(*fields, options, target, &error)) {
      fuzz::Require(!error.empty(), "a refused edit has its reason");
    }
  }
  return 0;
}
