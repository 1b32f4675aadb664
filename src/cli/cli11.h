// CLI11, the option parser. GCC's optimiser sees a null dereference in its
// string splitting that cannot happen (a false -Wnull-dereference in the
// library's own inline code), so the warning is off for the library alone.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
