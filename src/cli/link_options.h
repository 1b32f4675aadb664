// The options of how the link drives the lines, and of the emulated cable.
#pragma once

#include <string>

#include "cli/cli11.h"
#include "cli/common_options.h"

namespace orv::cli {

void AddLinkOptions(CLI::App& app, CommonOptions& options);
// Parses what AddLinkOptions read into `options`; "" when it can be run,
// else the reason.
std::string CheckLinkOptions(CommonOptions& options);

}  // namespace orv::cli
