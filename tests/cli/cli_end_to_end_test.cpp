// The command line against the emulated controller, through the real
// window commands, the link and the emulator on the virtual clock.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/cli_rig.h"
#include "cli/exit_codes.h"
#include "sim/controller.h"

namespace orv {
namespace {

using nlohmann::json;
using testing::CliResult;
using testing::CliRig;

// The default controller's settings as `read --json` shows them.
const json kDefaultRead = json::parse(R"({
  "version": "V 21.05-1F", "battery_type": "nicd", "lipo_count": null,
  "low_voltage": "reduce_power", "threshold": "0.8V_per_cell",
  "overtemperature_protection": true, "blocked_motor_protection": true, "rpm_limit": true,
  "active_free_wheeling": true, "forward_reverse": false,
  "rc_pulse_ms": {"full_speed": 1.9, "neutral": 1.5, "stop": 1.1},
  "control_speed": 10, "startup_power": 20, "emf_brake": "off", "timing": "15",
  "chopping_frequency": "7.8kHz", "signal_tolerance": "medium", "rpm_control": false,
  "max_frequency_hz": null,
  "counters": {"transmitter_failure": 3, "overtemperature": 0, "undervoltage": 1,
               "blocked_motor": 0}
})");

// Runs `read --json` with extra options appended and returns the parsed output. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value. Parsing without
// exceptions gives a discarded value on bad output, so the caller's comparison fails instead of
// the test being torn down by a throw.
json ReadJson(CliRig& rig, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"read", "--json"};
  args.insert(args.end(), extra.begin(), extra.end());
  const CliResult result = rig.Run(args);
  EXPECT_EQ(result.exit_code, cli::kExitOk) << result.err;
  EXPECT_TRUE(result.err.empty()) << result.err;
  return json::parse(result.out, nullptr, false);
}

// Looks straight into the emulated controller's memory, past the link and the command line, so a
// fault that reading and writing share cannot hide a wrong cell.
int Cell(CliRig& rig, int cell) {
  return rig.controller().model().cells[static_cast<std::size_t>(cell)];
}

// The log covers what the controller has received so far, so a test must ask this before its first
// intended write.
bool AnyWrite(const sim::Controller& controller) {
  for (const sim::DecodedCommand& command : controller.log()) {
    if (command.kind == sim::DecodedCommand::Kind::kWrite) return true;
  }
  return false;
}

TEST(CliEndToEnd, ReadPrintsTheFormAsJsonAndAsText) {
  CliRig rig;
  EXPECT_EQ(ReadJson(rig), kDefaultRead);
  const CliResult text = rig.Run({"read"});
  EXPECT_EQ(text.exit_code, cli::kExitOk);
  // The column padding is part of the expected text.
  EXPECT_NE(text.out.find("Version/Typ                     V 21.05-1F\n"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("timing                          15,0\u00B0\n"), std::string::npos);
  EXPECT_FALSE(AnyWrite(rig.controller()));
}

TEST(CliEndToEnd, ReadEditWriteAndReadAgainGivesTheEditedValues) {
  CliRig rig;
  // The edited document is the complete one from the read, so the write also gets keys such as the
  // version and the counters, and must accept them unchanged.
  json settings = ReadJson(rig);
  settings["control_speed"] = 12;
  settings["startup_power"] = 25;
  settings["timing"] = "30";
  settings["emf_brake"] = "hard";
  settings["rpm_limit"] = false;
  settings["signal_tolerance"] = "high";
  const std::string file = rig.WriteFile("settings.json", settings.dump(2));

  const CliResult written = rig.Run({"write", file});
  EXPECT_EQ(written.exit_code, cli::kExitOk) << written.err;
  EXPECT_EQ(written.out, "written: settings\n");
  EXPECT_TRUE(written.err.empty()) << written.err;
  // Control speed and startup power are stored as the plain number: 12 and 25.
  EXPECT_EQ(Cell(rig, 14), 12);
  EXPECT_EQ(Cell(rig, 19), 25);
  EXPECT_EQ(Cell(rig, 18), 16);
  EXPECT_EQ(Cell(rig, 17), 1);
  EXPECT_EQ(Cell(rig, 26), 3);

  // Comparing the whole document shows both that the edits arrived and that no other field moved.
  // The RPM limit, which has no cell check above, is covered here.
  EXPECT_EQ(ReadJson(rig), settings);
}

TEST(CliEndToEnd, SetOptionsAloneChangeOneFieldEach) {
  CliRig rig;
  const CliResult written =
      rig.Run({"write", "--set", "control_speed=33", "--set", "active_free_wheeling=false"});
  ASSERT_EQ(written.exit_code, cli::kExitOk) << written.err;
  // Starting from the default read makes any side effect on another field fail the test.
  json expected = kDefaultRead;
  expected["control_speed"] = 33;
  expected["active_free_wheeling"] = false;
  EXPECT_EQ(ReadJson(rig), expected);
}

TEST(CliEndToEnd, AFixedThresholdIsWrittenThroughTheFixedVoltageField) {
  CliRig rig;
  const CliResult written = rig.Run({"write", "--set", "threshold=10"});
  ASSERT_EQ(written.exit_code, cli::kExitOk) << written.err;
  const json read = ReadJson(rig);
  // Given as 10 and read as 10.0; JSON numbers compare by value, so an integer would match as
  // well.
  EXPECT_EQ(read["threshold"], 10.0);
  // The battery type follows the threshold cell: a fixed voltage is neither.
  EXPECT_TRUE(read["battery_type"].is_null());
}

// Some choices pull other fields along: lipo as battery type sets the threshold to lipo and the
// other way round, and ignoring low voltage leaves no threshold. A fixed threshold of 10 together
// with switch_off clears the battery type but keeps the switch-off.
TEST(CliEndToEnd, BatteryAndThresholdChoicesGoThroughTheInterlocks) {
  struct Case {
    std::vector<std::string> sets;
    // A brace list of pairs that each begin with a string becomes a JSON object.
    json changed;  // the fields that differ from the default read afterwards
  };
  const std::vector<Case> cases = {
      {{"battery_type=lipo"}, {{"battery_type", "lipo"}, {"threshold", "lipo"}}},
      {{"threshold=lipo"}, {{"battery_type", "lipo"}, {"threshold", "lipo"}}},
      {{"low_voltage=switch_off"}, {{"low_voltage", "switch_off"}}},
      {{"low_voltage=ignore"}, {{"low_voltage", "ignore"}, {"threshold", nullptr}}},
      {{"low_voltage=switch_off", "threshold=10"},
       {{"low_voltage", "switch_off"}, {"threshold", 10.0}, {"battery_type", nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.sets));
    // A fresh controller for each case, because the expected result is the default read plus this
    // case's changes.
    CliRig rig;
    std::vector<std::string> args = {"write"};
    for (const std::string& set : c.sets) {
      args.push_back("--set");
      args.push_back(set);
    }
    const CliResult written = rig.Run(args);
    ASSERT_EQ(written.exit_code, cli::kExitOk) << written.err;
    json expected = kDefaultRead;
    // Overwrites the listed keys and leaves the others at their defaults.
    expected.update(c.changed);
    EXPECT_EQ(ReadJson(rig), expected);
  }
}

TEST(CliEndToEnd, RefusedWriteExitsNonZeroWithTheWindowsMessageAndWritesNothing) {
  // A second, separate rig records what a plain read puts on the wire. Both controllers start from
  // the same default model, so their logs can be compared command by command.
  CliRig reader;
  ASSERT_EQ(reader.Run({"read"}).exit_code, cli::kExitOk);

  CliRig rig;
  const CliResult result =
      rig.Run({"write", "--set", "low_voltage=switch_off", "--set", "rpm_control=true", "--set",
               "overtemperature_protection=false"});
  EXPECT_EQ(result.exit_code, cli::kExitFailed);
  EXPECT_EQ(result.err, "Error!: Low voltage cutoff with RPM-controller not possible!\n");
  EXPECT_TRUE(result.out.empty());
  // On the wire: the Read that the write needs, and nothing after it.
  EXPECT_EQ(rig.controller().log(), reader.controller().log());
  EXPECT_FALSE(AnyWrite(rig.controller()));
}

TEST(CliEndToEnd, ModelMemoryWriteAndReadBack) {
  CliRig rig;
  // The memory must be read before it is written; the default controller has it empty, and that is
  // a failure, not an empty form.
  const CliResult empty = rig.Run({"read", "--memory", "1"});
  EXPECT_EQ(empty.exit_code, cli::kExitFailed);
  EXPECT_EQ(empty.err, "Error: Modellspeicher1 leer!\n");

  const CliResult written = rig.Run({"write", "--memory", "1", "--set", "startup_power=30"});
  ASSERT_EQ(written.exit_code, cli::kExitOk) << written.err;
  EXPECT_EQ(written.out, "written: model memory 1\n");

  // Apart from startup_power, the memory reads back with the default controller's values, although
  // the write named no other field. Settings that belong to the main form alone are present but
  // null.
  json expected = kDefaultRead;
  for (const char* main_only :
       {"forward_reverse", "rc_pulse_ms", "control_speed", "signal_tolerance", "rpm_control",
        "max_frequency_hz", "counters"}) {
    expected[main_only] = nullptr;
  }
  expected["startup_power"] = 30;
  EXPECT_EQ(ReadJson(rig, {"--memory", "1"}), expected);
  // The default is 20, so 30 here would mean that the memory write reached the main settings too.
  EXPECT_EQ(ReadJson(rig)["startup_power"], 20) << "the main settings changed";
}

TEST(CliEndToEnd, PortOptionRunsOnThatPortAndLeavesTheSetupFile) {
  // The setup file names COM2 while the run is told to use COM1. Success with the file unchanged
  // shows that the option holds for this run alone.
  CliRig rig(sim::DefaultControllerModel(), "COM2");
  const CliResult result = rig.Run({"--port", "COM1", "read", "--json"});
  EXPECT_EQ(result.exit_code, cli::kExitOk) << result.err;
  EXPECT_EQ(rig.SetupFileBytes(), "COM2");
}

TEST(CliEndToEnd, LockShowsAndSetsTheLocks) {
  CliRig rig;
  CliResult shown = rig.Run({"lock"});
  ASSERT_EQ(shown.exit_code, cli::kExitOk) << shown.err;
  EXPECT_EQ(shown.out, "lock RC-setup     off\nlock testprogram  off\n");
  // Has to stand before the second run, which does write.
  EXPECT_FALSE(AnyWrite(rig.controller()));

  const CliResult set = rig.Run({"lock", "--testprogram", "on", "--rc-setup", "on"});
  ASSERT_EQ(set.exit_code, cli::kExitOk) << set.err;
  EXPECT_EQ(set.out, "lock RC-setup     on\nlock testprogram  on\n");
  // With both locks on, the cell holds 0x02.
  EXPECT_EQ(Cell(rig, 13), 0x02);

  // The third run reads the locks from the controller again, so the result does not rest on what
  // the setting run printed.
  shown = rig.Run({"lock"});
  EXPECT_EQ(shown.out, "lock RC-setup     on\nlock testprogram  on\n");
}

TEST(CliEndToEnd, LogShowsAndClearsTheCounters) {
  CliRig rig;
  const CliResult shown = rig.Run({"log"});
  ASSERT_EQ(shown.exit_code, cli::kExitOk) << shown.err;
  // The same four counters as in kDefaultRead: 3, 0, 1 and 0.
  EXPECT_EQ(shown.out,
            "transmitter failure  3\n"
            "overtemperature      0\n"
            "undervoltage         1\n"
            "blocked motor        0\n");
  EXPECT_FALSE(AnyWrite(rig.controller()));

  const CliResult cleared = rig.Run({"log", "--clear"});
  ASSERT_EQ(cleared.exit_code, cli::kExitOk) << cleared.err;
  EXPECT_NE(cleared.out.find("cleared\n"), std::string::npos);
  // The cells behind the four counters are checked directly, so a command that prints "cleared"
  // without writing would fail.
  for (int cell : {23, 24, 25, 34}) EXPECT_EQ(Cell(rig, cell), 0) << cell;
}

TEST(CliEndToEnd, RpmShowsAndSetsUpTheRpmControl) {
  CliRig rig;
  const CliResult shown = rig.Run({"rpm"});
  ASSERT_EQ(shown.exit_code, cli::kExitOk) << shown.err;
  // 158 Hz times 60 gives 9480 RPM. The motor and rotor speeds equal it, so the defaults amount to
  // one pole pair and a ratio of 1.
  EXPECT_EQ(shown.out,
            "elec. freq. motorphase, Hz   158\n"
            "elec. freq. motorphase, RPM  9480\n"
            "motor-RPM                    9480\n"
            "desired rotorspeed, RPM      9480\n"
            "P-Value (1-10)               5\n"
            "I-Value (1-5)                3\n");
  EXPECT_FALSE(AnyWrite(rig.controller()));

  const CliResult set = rig.Run(
      {"rpm", "--poles", "14", "--ratio", "1", "--rotor-speed", "3000", "--p", "7", "--i", "2"});
  ASSERT_EQ(set.exit_code, cli::kExitOk) << set.err;
  // 14 poles are 7 pole pairs: a rotor speed of 3000 at ratio 1 needs 3000 * 7 = 21000 electrical
  // RPM, which is 350 Hz.
  EXPECT_EQ(set.out,
            "elec. freq. motorphase, Hz   350\n"
            "elec. freq. motorphase, RPM  21000\n"
            "motor-RPM                    3000\n"
            "desired rotorspeed, RPM      3000\n"
            "P-Value (1-10)               7\n"
            "I-Value (1-5)                2\n");
  // The value spans two cells, high byte first: 441 is 1 * 256 + 185.
  EXPECT_EQ(Cell(rig, 27) * 256 + Cell(rig, 28), 441);
  EXPECT_EQ(Cell(rig, 36), 7);
  // Unlike the P-Value, which is stored as entered, an I-Value of 2 is held as 4.
  EXPECT_EQ(Cell(rig, 37), 4);
  // The pole number is kept in the setup file, as text from byte 256 on. If the file were shorter
  // than that, substr would throw and fail the test.
  EXPECT_EQ(rig.SetupFileBytes().substr(256, 2), "14");
}

TEST(CliEndToEnd, ServiceDialogsNeedAControllerThatReads) {
  sim::ControllerModel model = sim::DefaultControllerModel();
  // Changed before the rig is built, because the rig is constructed from this model.
  model.cells[12] = 0;  // never set up with the transmitter
  CliRig rig(model);
  // The three runs share one rig; each is refused and nothing is written, so none affects the
  // next.
  for (const char* command : {"lock", "log", "rpm"}) {
    const CliResult result = rig.Run({command});
    EXPECT_EQ(result.exit_code, cli::kExitFailed) << command;
    EXPECT_EQ(result.err, "Error: Available after setup with RC!\n") << command;
    EXPECT_TRUE(result.out.empty()) << command;
  }
  EXPECT_FALSE(AnyWrite(rig.controller()));
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(CliEndToEnd, InfoPrintsTheInfoBoxOnStandardOutput) {
  CliRig rig;
  const CliResult result = rig.Run({"info"});
  ASSERT_EQ(result.exit_code, cli::kExitOk) << result.err;
  // Checks for pieces of the text, not the whole box; the two line breaks before the lock bits pin
  // the blank line between the sections.
  EXPECT_NE(result.out.find("Vendor Code: 1E\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\n\nLockbits: "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Fuse LB: "), std::string::npos) << result.out;
  EXPECT_TRUE(result.err.empty()) << result.err;
}

// The report and its caption on standard output; a cell that does not keep
// the byte is a failed calibration.
TEST(CliEndToEnd, CalibratePrintsTheReportAndItsCaption) {
  // The failed case still prints its report on standard output and leaves standard error empty, so
  // a script has to look at the exit code.
  struct Case {
    const char* name;
    bool leaky;
    int exit_code;
    const char* out;
  };
  for (const Case& c : {Case{"calibrated", false, cli::kExitOk,
                             "calibration successful!\ncorrect: A5\n\nold: 9C\nnew: A5\n"},
                        Case{"cell keeps the old byte", true, cli::kExitFailed,
                             "calibration not correct!\ncorrect: A5\n\nold: 9C\nnew: 9C\n"}}) {
    SCOPED_TRACE(c.name);
    sim::ControllerModel model = sim::DefaultControllerModel();
    // Gives the cell a known old byte that differs from the correct A5, so the report can show a
    // change from 9C to A5.
    model.cells[15] = 0x9C;
    CliRig rig(model);
    // Set before the run: the cell then still holds 9C after the calibration, and the report shows
    // it as the new value.
    if (c.leaky) rig.controller().faults().leaky_cell = sim::Faults::LeakyCell{15, 0x9C};
    const CliResult result = rig.Run({"calibrate"});
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_TRUE(result.err.empty()) << result.err;
    if (!c.leaky) {
      EXPECT_EQ(Cell(rig, 15), 0xA5);
    }
  }
}

// A plain update file for the default controller (VersionWord 0x2105).
std::string PlainUpdate(CliRig& rig) {
  // Each line is a hexadecimal address and a word. The first word, 00C0, is what
  // UpdateReportsTheFileItLoaded looks for in the flash.
  return rig.WriteFile("V2105_2105.upd", "0000:00C0\n0001:0012\n0040:0034\n");
}

TEST(CliEndToEnd, UpdateWithYesLoadsTheFile) {
  CliRig rig;
  const std::string file = PlainUpdate(rig);
  const CliResult result = rig.Run({"update", file, "--yes"});
  EXPECT_EQ(result.exit_code, cli::kExitOk) << result.err;
  EXPECT_EQ(result.out, "updated: " + file + "\n");
  // The question is still printed with its answer when --yes settles it, and goes to standard
  // error so that standard output holds the result alone.
  EXPECT_EQ(result.err, "Warning!: Start Update? [OK: --yes]\n");
}

TEST(CliEndToEnd, UpdateReportsTheFileItLoaded) {
  // The name is cut after ".upd": choosing the backup loads the file itself.
  CliRig rig;
  const std::string file = PlainUpdate(rig);
  // Its word at address 0 is 00AA, so the first flash byte tells which file was loaded: C0 for the
  // .upd file, AA for the backup.
  const std::string backup = rig.WriteFile("V2105_2105.upd.bak", "0000:00AA\n");
  const CliResult result = rig.Run({"update", backup, "--yes"});
  EXPECT_EQ(result.exit_code, cli::kExitOk) << result.err;
  EXPECT_EQ(result.out, "updated: " + file + "\n");
  EXPECT_EQ(rig.controller().boot_loader().flash()[0], 0xC0);
}

TEST(CliEndToEnd, UpdateWithoutTerminalOrYesIsCancelledAtTheQuestion) {
  CliRig rig;
  const std::string file = PlainUpdate(rig);
  // With no terminal the question counts as answered with Cancel, so a script cannot start an
  // update by accident; the run fails and prints nothing on standard output.
  const CliResult result = rig.Run({"update", file});
  EXPECT_EQ(result.exit_code, cli::kExitFailed);
  EXPECT_TRUE(result.out.empty());
  EXPECT_EQ(result.err,
            "Warning!: Start Update? [Cancel: no terminal to ask, see --yes]\n"
            "orventa: update: cancelled\n");
  EXPECT_FALSE(AnyWrite(rig.controller()));
}

TEST(CliEndToEnd, UpdateAsksOnATerminal) {
  CliRig rig;
  const std::string file = PlainUpdate(rig);
  // The inner braces pass the arguments together with the typed input and a flag that makes the
  // input a terminal. The prompt then offers y/N, and the typed y starts the update.
  const CliResult result = rig.Run({{"update", file}, "y\n", true});
  EXPECT_EQ(result.exit_code, cli::kExitOk) << result.err;
  EXPECT_NE(result.err.find("Warning!: Start Update? [y/N] "), std::string::npos) << result.err;
}

}  // namespace
}  // namespace orv
