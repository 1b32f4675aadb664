// One main-window command in a fresh program on a machine the caller made:
// a settings Read, a Write after a Read, or a firmware update of a given
// size. What it took is measured on the machine's clock by the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "bench_files.h"
#include "firmware/update_packer.h"
#include "link/line_options.h"
#include "resources/control_ids.h"
#include "resources/main_window.h"
#include "sim/simulated_machine.h"
#include "ui/headless.h"

namespace orv {

enum class Command { kRead, kWrite, kUpdate };

inline const char* CommandLabel(Command command) {
  switch (command) {
    case Command::kRead: return "settings Read (with restart)";
    case Command::kWrite: return "settings Write";
    case Command::kUpdate: return "update";
  }
  return "";
}

// Every command, as a benchmark's argument (static_cast<Command> turns it back).
inline const std::vector<std::int64_t> kEveryCommand = {static_cast<int>(Command::kRead),
                                                        static_cast<int>(Command::kWrite),
                                                        static_cast<int>(Command::kUpdate)};

struct CommandRun {
  std::uint64_t start_ns = 0;  // on `now_ns`, after what only prepares the command
  std::uint64_t end_ns = 0;
  bool ok = false;
  // What the command took, in seconds on `now_ns`.
  double seconds() const { return static_cast<double>(end_ns - start_ns) / 1e9; }
  // The gaps between the bytes of the command's controller commands.
  link::Link::ByteGaps gaps;
  // Counted since the machine was made, as the command ends (before the
  // program closes its port): the bytes the controller received and, on an
  // emulated FT232R cable, its USB round trips and pin steps.
  std::uint64_t bytes = 0;
  std::uint64_t ft232r_round_trips = 0;
  std::uint64_t ft232r_steps = 0;
};

// Runs `command` (an update of `update_bytes`) on `machine`; `now_ns` reads
// the clock the times are taken on. `proven` false: no sample is proven
// through the loop-back (link::EchoCheckedAnswers), to see what that costs.
template <typename Clock>
CommandRun RunCommand(Command command, sim::SimulatedMachine& machine, Clock now_ns,
                      link::LineOptions lines = {}, int update_bytes = 8192, bool proven = true) {
  BenchDir dir;
  dir.Write("dediriv.cfg", "COM1");
  ui::HeadlessDesktop desktop;
  app::AppOptions options;
  options.start_directory = dir.path();
  options.line_options = lines;
  app::Application app(machine.platform(), desktop, options);
  ui::HeadlessWindow& main =
      desktop.Open(resources::MainWindowTemplate(), app.main_window_procedure());
  CommandRun run;
  if (command == Command::kWrite) main.Click(res::kReadButton);
  machine.controller().ClearLog();
  const std::string update =
      command == Command::kUpdate
          ? dir.Write(firmware::UpdateFileName('V', 0x2005, 0x2105),
                      firmware::PackScrambled(PatternImage(update_bytes), 0x21))
          : std::string();
  std::optional<link::EchoCheckedAnswers> unproven;
  if (!proven) unproven.emplace(app.state().link);
  app.link().ClearByteGaps();
  run.start_ns = now_ns();
  switch (command) {
    case Command::kRead: main.Click(res::kReadButton); break;
    case Command::kWrite: main.Click(res::kWriteButton); break;
    case Command::kUpdate:
      desktop.QueueChosenFile(update);
      app.firmware_update().Run(main);
      break;
  }
  run.end_ns = now_ns();
  run.gaps = app.link().byte_gaps();
  run.bytes = machine.controller().bytes_total();
  if (const sim::EmulatedFt232r* chip = machine.ft232r()) {
    run.ft232r_round_trips = chip->usb_round_trips();
    run.ft232r_steps = chip->steps();
  }
  if (command == Command::kUpdate) {
    run.ok = machine.controller().boot_loader().flash()[static_cast<std::size_t>(update_bytes) -
                                                       1] ==
             PatternImage(update_bytes).bytes.at(static_cast<std::size_t>(update_bytes) - 1);
  } else {
    run.ok = !machine.controller().log().empty() && desktop.MessageBoxes().empty();
  }
  return run;
}

}  // namespace orv
