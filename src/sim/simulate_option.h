// The value of both programs' --simulate option: where the emulated adapter
// sits and which controller it carries.
//
//   COMn          the ready controller on COMn (n 1..8)
//   COMn=FILE     the controller FILE describes, on COMn
//   FILE          (the command line only) that controller on the run's port
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv::sim {

struct SimulateChoice {
  // "COM1".."COM8"; empty when the value named only a controller file.
  std::string com_name;
  // A controller file; empty for the ready controller.
  std::string controller_file;
};

// Reads a --simulate value. A value that starts like a COM name must be one
// from COM1 to COM8, with a file after '=' if it has one; anything else is a
// controller file. nullopt with a one-line reason in *error otherwise.
std::optional<SimulateChoice> ParseSimulateOption(std::string_view value, std::string* error);

}  // namespace orv::sim
