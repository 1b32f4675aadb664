// A rig for the serial programming tests: the application with its main
// window open, on the serial or the parallel adapter, with the controller's
// chip set up as the test needs.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "resources/control_ids.h"
#include "sim/avr_chip.h"
#include "support/rig.h"

namespace orv::sim {

// Readable failures.
inline void PrintTo(const AvrEvent& event, std::ostream* out) {
  char text[24];
  if (event.kind == AvrEvent::Kind::kStart) {
    std::snprintf(text, sizeof text, "Start(%u)", event.value);
  } else {
    std::snprintf(text, sizeof text, "Frame(%08X)", event.value);
  }
  *out << text;
}

}  // namespace orv::sim

namespace orv::testing {

enum class Adapter { kSerial, kParallelDriver, kParallelDirect };

inline std::string AdapterName(Adapter adapter) {
  switch (adapter) {
    case Adapter::kSerial:
      return "Serial";
    case Adapter::kParallelDriver:
      return "ParallelDriver";
    case Adapter::kParallelDirect:
      return "ParallelDirect";
  }
  return "";
}

inline RigOptions IspRigOptions(const sim::AvrModel& avr, Adapter adapter,
                                sim::ControllerModel model) {
  RigOptions options;
  options.model = std::move(model);
  options.model.avr = avr;
  if (adapter != Adapter::kSerial) {
    options.parallel_adapter = true;
    options.setup_port = "0378";
  }
  return options;
}

class IspRig {
 public:
  explicit IspRig(const sim::AvrModel& avr = {}, Adapter adapter = Adapter::kSerial,
                  sim::ControllerModel model = sim::DefaultControllerModel())
      : rig_(IspRigOptions(avr, adapter, std::move(model))) {
    if (adapter == Adapter::kParallelDirect) rig_.app().state().link.direct_port_io = true;
    rig_.OpenMainWindow();
  }

  Rig& rig() { return rig_; }
  sim::AvrChip& chip() { return rig_.controller().avr(); }
  firmware::IspProgrammer& isp() { return rig_.app().isp(); }
  firmware::IspConnection& state() { return rig_.app().state().isp; }
  ui::HeadlessWindow& main() { return rig_.main(); }

  // ConnectIsp as a main-window command runs it.
  int Connect() {
    rig_.app().shell().SetCurrentWindow(&rig_.main());
    return isp().ConnectIsp();
  }

  // What the chip saw since its programming interface last started, that
  // start included.
  std::vector<sim::AvrEvent> SinceLastStart() {
    const std::vector<sim::AvrEvent>& log = chip().log();
    std::size_t from = log.size();
    while (from > 0 && log[from - 1].kind != sim::AvrEvent::Kind::kStart) --from;
    if (from > 0) --from;
    return {log.begin() + static_cast<std::ptrdiff_t>(from), log.end()};
  }

 private:
  Rig rig_;
};

inline sim::AvrEvent Start(std::uint32_t behind = 0) {
  return {sim::AvrEvent::Kind::kStart, behind};
}
inline sim::AvrEvent Frame(std::uint32_t word) {
  return {sim::AvrEvent::Kind::kFrame, word};
}

// The frames of a Programming Enable and the three signature reads.
inline std::vector<sim::AvrEvent> EnableAndSignature() {
  return {Frame(0xAC530000), Frame(0x30000000), Frame(0x30000100), Frame(0x30000200)};
}

inline int CountFrames(const std::vector<sim::AvrEvent>& log, std::uint32_t word) {
  int count = 0;
  for (const sim::AvrEvent& event : log) {
    if (event.kind == sim::AvrEvent::Kind::kFrame && event.value == word) ++count;
  }
  return count;
}

inline std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

inline int CountStarts(const std::vector<sim::AvrEvent>& log) {
  int count = 0;
  for (const sim::AvrEvent& event : log) {
    if (event.kind == sim::AvrEvent::Kind::kStart) ++count;
  }
  return count;
}

}  // namespace orv::testing
