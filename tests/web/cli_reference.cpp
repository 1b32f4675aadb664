// The command line's side of the browser tests: runs `orventa ARGS...` in
// this process on the emulated controller and cable, on the virtual clock,
// and prints as JSON what the page's run must equal: the exit code, the
// output, every message box the run showed and the wire trace.
//
//   node cli_reference.js START_DIR USB_CALL_MS CONTROLLER_FILE|- -- ARGS...
//
// USB_CALL_MS 0: a mainboard UART; else a CH340 cable at that many ms per
// line call. START_DIR holds the setup file and whatever files ARGS name.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"
#include "wire_trace.h"

int main(int argc, char** argv) {
  using namespace orv;
  if (argc < 5 || std::string(argv[4]) != "--") {
    std::cerr << "usage: cli_reference START_DIR USB_CALL_MS CONTROLLER_FILE|- -- ARGS...\n";
    return 2;
  }
  const std::string start_directory = argv[1];
  const int usb_call_ms = std::stoi(argv[2]);
  std::string error;
  std::optional<sim::ControllerModel> model = std::string(argv[3]) == "-"
                                                  ? sim::DefaultControllerModel()
                                                  : sim::LoadControllerFile(argv[3], &error);
  if (!model) {
    std::cerr << error << "\n";
    return 2;
  }
  sim::SimulatedMachine machine(std::move(*model), sim::TimeBase::kVirtual);
  sim::SimulatedAdapter adapter;
  if (usb_call_ms > 0) {
    adapter.kind = sim::SimulatedAdapter::Kind::kUsbSerial;
    adapter.call_ms = static_cast<std::uint32_t>(usb_call_ms);
  }
  machine.UseAdapter(adapter);
  machine.serial_adapter().RecordLines(true);

  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  std::vector<ui::DesktopEvent> boxes;
  cli::Environment env{in, out, err};
  env.platform = &machine.platform();
  env.shown_boxes = &boxes;
  std::vector<std::string> args = {"orventa", "--start-directory", start_directory};
  args.insert(args.end(), argv + 5, argv + argc);
  const int exit_code = cli::RunCommandLine(args, env);

  nlohmann::json shown = nlohmann::json::array();
  for (const ui::DesktopEvent& box : boxes) {
    shown.push_back({{"caption", box.caption}, {"text", box.text}, {"detail", box.detail}});
  }
  const nlohmann::json result = {
      {"exit", exit_code},
      {"out", out.str()},
      {"err", err.str()},
      {"boxes", shown},
      {"trace", testing::WireTrace(machine.controller(), machine.serial_adapter())},
      {"emulated_ms", static_cast<double>(machine.virtual_clock()->NowNs()) / 1e6},
  };
  std::cout << result.dump() << "\n";
  return 0;
}
