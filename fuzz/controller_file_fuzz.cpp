// The controller file of the emulator (--simulate FILE): any text either
// gives a controller model or a reason, never a crash; a model given makes
// a controller.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "sim/controller.h"
#include "sim/controller_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orv;
  std::string error;
  const std::optional<sim::ControllerModel> model =
      sim::ParseControllerFile(std::string(reinterpret_cast<const char*>(data), size), &error);
  if (!model) {
    fuzz::Require(!error.empty(), "a refused file has its reason");
    return 0;
  }
  sim::Controller controller(*model);
  fuzz::Require(controller.in_setup_mode() == model->setup_mode_at_start,
                "the controller starts in the mode the file names");
  return 0;
}
