// The setup file as the program reads it at start and for the RPM-Control
// dialog: the port name, then the pole count and the gear ratio, each read
// writing its normal form back. The file it leaves must read back to the
// same values.
//
// Input: the file's bytes; the first byte's lowest bit says whether a
// parallel port can be reached.

#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/quiet_desktop.h"
#include "shell/setup_file.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orv;
  static const testing::TempDir dir;
  const bool parallel_reachable = size > 0 && (data[0] & 1) != 0;
  testing::WriteBytes(dir.File(shell::kSetupFileName),
                      std::string(reinterpret_cast<const char*>(data), size));

  fuzz::QuietDesktop desktop;
  shell::SetupFile setup_file(dir.path(), desktop);
  const std::string port_name = setup_file.LoadPortName(parallel_reachable);
  fuzz::Require(port_name.size() <= 4, "the port name has at most four characters");
  if (!parallel_reachable) fuzz::Require(port_name[0] == 'C', "only COM names without ppdev");

  shell::MotorData first;
  setup_file.LoadMotorData(&first);
  shell::MotorData again;
  setup_file.LoadMotorData(&again);
  fuzz::Require(std::isfinite(first.gear_ratio), "the gear ratio is a finite number");
  fuzz::Require(desktop.message_boxes() == 0, "the file stays readable");
  fuzz::Require(again.poles == first.poles, "the pole count reads back");
  // Compared as the window shows them: a name cut short by the end of the
  // file reads back with the zero bytes the motor data put after it.
  fuzz::Require(
      setup_file.LoadPortName(parallel_reachable).c_str() == std::string(port_name.c_str()),
      "the port name reads back");
  return 0;
}
