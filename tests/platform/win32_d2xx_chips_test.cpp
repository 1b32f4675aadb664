// FTDI chips through FTDI's D2XX library, against a ftd2xx.dll of our own
// over the emulated FT232R on the virtual clock: a session through the
// library gives the chip what it gets without one (as libftdi drives it on
// Linux), a COM port that is no FTDI chip's stays a COM port, and the
// library's failures reach the messages by name.
#include "platform/win32_d2xx_chips.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_rig.h"
#include "platform/ftdi_ports.h"
#include "support/canned_ports.h"
#include "test_ftd2xx/win32_test_ftd2xx_library.h"

namespace orv {
namespace {

using testing::CliResult;
using testing::CliRig;
using testing::TestFtd2xxDevice;
using testing::TestFtd2xxLibrary;
using testing::TestFtd2xxSetup;

// Ties the chip in the library's list to the selectors and messages below, which repeat it.
constexpr char kSerial[] = "ORV00001";
const sim::SimulatedAdapter kFt232r{sim::SimulatedAdapter::Kind::kFt232r, 1};
using Mapping = std::map<std::string, platform::FtdiSelector>;

// Puts a fixed list in place of SetupAPI's. The lambda owns the list and returns a copy, so it can
// be asked more than once.
platform::SysfsRoots ListedPorts(std::vector<platform::PortsClassEntry> listed) {
  platform::SysfsRoots roots;
  roots.ports_class = [listed = std::move(listed)] { return listed; };
  return roots;
}

// The rig's FTDI chips reached through a D2XX library instead of directly;
// SetupAPI's Ports class lists `listed`.
class ThroughLibrary {
 public:
  // The rig's machine keeps a pointer to the member ports_, so this object has to live through
  // every Run that is meant to go through the library. Declare it after the rig.
  ThroughLibrary(CliRig& rig, Mapping mapped, std::wstring library = TestFtd2xxLibrary::Path(),
                 std::vector<platform::PortsClassEntry> listed = {})
      : chips_(std::move(library), &rig.clock()),
        ports_(chips_, std::move(mapped), {}, true, ListedPorts(std::move(listed))) {
    rig.machine().platform().ftdi_ports = &ports_;
  }

 private:
  // Must stay ahead of ports_, which is constructed from it and is destroyed before it.
  platform::D2xxChips chips_;
  platform::FtdiPorts ports_;
};

// The default of -1 gives the chip no COM port number, which is enough where a mapping picks the
// chip. Cases that look a chip up by its COM port pass a number.
TestFtd2xxDevice RigChip(CliRig& rig, long com_port = -1) {
  return {testing::kTestFt232rId, testing::kTestTypeFt232r, kSerial, com_port,
          rig.machine().ft232r()};
}

class D2xxChipsTest : public ::testing::Test {
 protected:
  // Stops a test before its body when the DLL did not load; otherwise the cases that expect a fall
  // back to the COM port could pass for the wrong reason.
  void SetUp() override { ASSERT_TRUE(library_.loaded()) << "no test ftd2xx.dll"; }
  TestFtd2xxLibrary library_;
};

// What the chip and the user saw of one command.
struct Seen {
  // Runs parallel to pins: entry i of both belongs to the same pin change.
  std::vector<std::uint64_t> pin_times;
  std::vector<std::uint8_t> pins;
  std::vector<sim::DecodedCommand> log;
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs one command and gathers its traces in a form that can be compared between rigs. Recording
// is switched on before the run, as the pin changes are read from the chip afterwards.
Seen RunOnChip(CliRig& rig, const std::vector<std::string>& args) {
  sim::EmulatedFt232r& chip = *rig.machine().ft232r();
  chip.RecordPins(true);
  const CliResult result = rig.Run(args);
  Seen seen;
  for (const auto& change : chip.pin_changes()) {
    seen.pin_times.push_back(change.t_ns);
    seen.pins.push_back(change.pins);
  }
  seen.log = rig.controller().log();
  seen.exit_code = result.exit_code;
  seen.out = result.out;
  // Each rig has a folder of its own, whose path can appear in the output; with every occurrence
  // replaced, the texts of two rigs can be compared.
  for (std::size_t at; (at = seen.out.find(rig.dir().path())) != std::string::npos;) {
    seen.out.replace(at, rig.dir().path().size(), "DIR");
  }
  seen.err = result.err;
  // Checked after each command, failed ones included, because a chip left open would stay held
  // after the command is over.
  EXPECT_FALSE(chip.is_open()) << "the chip was left open";
  return seen;
}

// Each command runs twice on fresh rigs with the same controller model: first on the chip
// directly, which sets the expectation, then through the library. Nothing is compared with fixed
// numbers, so a change in the protocol's timing moves both sides alike.
TEST_F(D2xxChipsTest, ASessionThroughTheLibraryGivesTheChipTheSameStepsAtTheSameTimes) {
  // Functions of the rig rather than plain argument lists, because the update command needs a file
  // written into the folder of the rig that runs it.
  const std::vector<std::function<std::vector<std::string>(CliRig&)>> commands = {
      [](CliRig&) {
        return std::vector<std::string>{"read", "--json"};
      },
      [](CliRig&) {
        return std::vector<std::string>{"write", "--set", "startup_power=30", "--set", "timing=30"};
      },
      [](CliRig& rig) {
        const std::string file =
            rig.WriteFile("V2105_2105.upd", "0000:00C0\n0001:0012\n0040:0034\n0041:0056\n");
        return std::vector<std::string>{"update", file, "--yes"};
      },
  };
  for (const auto& command : commands) {
    CliRig direct(sim::DefaultControllerModel(), "COM1", "COM1", kFt232r);
    const Seen expected = RunOnChip(direct, command(direct));
    // Without a successful reference run, two equal failures would count as agreement.
    ASSERT_EQ(expected.exit_code, 0) << expected.err;
    SCOPED_TRACE(expected.out.substr(0, 40));

    CliRig rig(sim::DefaultControllerModel(), "COM1", "COM1", kFt232r);
    library_.Configure({.devices = {RigChip(rig)}});
    // An empty selector takes the first chip, and the library lists just one here.
    ThroughLibrary through(rig, {{"COM1", {}}});
    const Seen seen = RunOnChip(rig, command(rig));
    EXPECT_EQ(seen.pins, expected.pins);
    // Time is virtual, so the times must match to the nanosecond, with no tolerance.
    EXPECT_EQ(seen.pin_times, expected.pin_times);
    EXPECT_EQ(seen.log, expected.log);
    EXPECT_EQ(seen.exit_code, expected.exit_code);
    EXPECT_EQ(seen.out, expected.out);
    EXPECT_EQ(seen.err, expected.err);
    // Settings of the chip rather than pin levels, so they are compared on their own.
    EXPECT_EQ(rig.machine().ft232r()->step_rate(), direct.machine().ft232r()->step_rate());
    EXPECT_EQ(rig.machine().ft232r()->latency_ms(), direct.machine().ft232r()->latency_ms());
  }
}

// SetupAPI's entry of an FTDI FT232R with `serial` on COM1.
platform::PortsClassEntry FtdiOnCom1(const std::string& serial) {
  platform::PortsClassEntry entry = testing::CannedFt232r();
  entry.port_name = "COM1";
  entry.friendly_name = "USB Serial Port (COM1)";
  // An "A" follows the serial in the instance id: ORV00001 is listed as ORV00001A. The lookup has
  // to allow for it to find the chip that the library lists as ORV00001.
  entry.instance_id = "FTDIBUS\\VID_0403+PID_6001+" + serial + "A\\0000";
  return entry;
}

// Runs "read" once per case and checks which way it went. A COM name without a mapping may fall
// back to the COM port, which shows as exit code 0 with no bit-bang steps. A mapped chip that
// cannot be used is an error with exit code 1, not a fall back.
TEST_F(D2xxChipsTest, AComNameUsesTheChipTheLibraryFindsOrElseItsPort) {
  const platform::FtdiSelector first_chip;
  platform::FtdiSelector by_serial;
  by_serial.serial = kSerial;
  platform::FtdiSelector other_serial;
  other_serial.serial = "NOPE";
  // The defaults describe a success over bit-bang, so a case states only what differs from that.
  struct Case {
    const char* name = "";
    Mapping mapped = {};  // none: COM1 is the COM port of that number
    std::function<std::vector<TestFtd2xxDevice>(CliRig&)> devices = {};
    testing::TestFtd2xxFaults faults = {};
    std::vector<platform::PortsClassEntry> listed = {};  // by SetupAPI
    bool library_missing = false;
    bool held_elsewhere = false;
    int exit_code = 0;
    bool bit_bang = true;
    std::string message = {};  // in the error output
  };
  const auto just_the_chip = [](CliRig& rig) { return std::vector{RigChip(rig)}; };
  const std::vector<Case> cases = {
      {.name = "mapped to the first chip",
       .mapped = {{"COM1", first_chip}},
       .devices = just_the_chip},
      {.name = "found by its COM port among chips that do not open or have no serial",
       .devices =
           [](CliRig& rig) {
             // Two entries with the same COM port stand ahead of the right one, and their null
             // chips cannot be opened. The search has to go on past both. The ids hold the vendor
             // in the upper 16 bits and the product in the lower: 0x04036015 is 0403:6015.
             return std::vector{TestFtd2xxDevice{0x04036015, 9, "FTX00002", 1, nullptr},
                                TestFtd2xxDevice{0x04036001, 5, "", 1, nullptr}, RigChip(rig, 1)};
           }},
      {.name = "SetupAPI's FTDI chip on the COM port, by its serial",
       .devices =
           [](CliRig& rig) {
             // Both chips report COM port 1, so the number alone would lead to the first, which
             // does not open. Only the serial from the SetupAPI entry singles out the second.
             return std::vector{TestFtd2xxDevice{0x04036001, 5, "A50285BI", 1, nullptr},
                                RigChip(rig, 1)};
           },
       .listed = {FtdiOnCom1(kSerial)}},
      {.name = "a COM port that SetupAPI shows as the mainboard's stays a COM port",
       .devices = [](CliRig& rig) { return std::vector{RigChip(rig, 1)}; },
       .listed = {testing::CannedMainboardCom1()},
       .bit_bang = false},
      {.name = "a COM port that is no FTDI chip's stays a COM port",
       .devices = [](CliRig& rig) { return std::vector{RigChip(rig, 4)}; },
       .bit_bang = false},
      {.name = "an FT232BM on the COM port cannot bit-bang",
       .devices =
           [](CliRig& rig) {
             TestFtd2xxDevice chip = RigChip(rig, 1);
             // The USB id stays that of the FT232R, so the decision has to rest on the type the
             // library reports.
             chip.type = testing::kTestTypeFt232bm;
             return std::vector{chip};
           },
       .bit_bang = false},
      {.name = "without the library a COM port stays a COM port",
       .devices = just_the_chip,
       .library_missing = true,
       .bit_bang = false},
      {.name = "without the library a mapped chip fails and the library is named",
       .mapped = {{"COM1", first_chip}},
       .devices = just_the_chip,
       .library_missing = true,
       .exit_code = 1,
       .bit_bang = false,
       .message = "ftd2xx.dll, FTDI's D2XX library, cannot be loaded"},
      {.name = "a chip another program holds",
       .mapped = {{"COM1", by_serial}},
       .devices = just_the_chip,
       .held_elsewhere = true,
       .exit_code = 1,
       .bit_bang = false,
       .message = "cannot open the FTDI device 0403:6001 with serial \"ORV00001\": FT_OpenEx "
                  "failed: FT_DEVICE_NOT_OPENED (another program may hold it)"},
      {.name = "a serial the library does not list",
       .mapped = {{"COM1", other_serial}},
       .devices = just_the_chip,
       .exit_code = 1,
       .bit_bang = false,
       .message = "no FTDI device 0403:6001, 0403:6015 or 0403:6014 with serial \"NOPE\" found"},
      {.name = "a failing call is named",
       .mapped = {{"COM1", first_chip}},
       .devices = just_the_chip,
       .faults = {.failing_call = "FT_SetBitMode"},
       .exit_code = 1,
       .bit_bang = false,
       .message = "FT_SetBitMode failed: FT_IO_ERROR"},
      {.name = "a library that refuses a 1 ms latency timer gets 2 ms",
       .mapped = {{"COM1", first_chip}},
       .devices = just_the_chip,
       .faults = {.least_latency_ms = 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliRig rig(sim::DefaultControllerModel(), "COM1", "COM1", kFt232r);
    sim::EmulatedFt232r& chip = *rig.machine().ft232r();
    // Configured anew for each case, since the list points at this rig's chip and the faults of
    // the case before must not carry over.
    library_.Configure({.devices = c.devices(rig), .faults = c.faults});
    ThroughLibrary through(
        rig, c.mapped, c.library_missing ? L"Z:\\nowhere\\ftd2xx.dll" : TestFtd2xxLibrary::Path(),
        c.listed);
    std::string error;
    // Opens the emulated chip directly, past the library, and keeps it until the end of the case,
    // as another program would.
    std::unique_ptr<platform::FtdiChip> held = c.held_elsewhere ? chip.Open({}, &error) : nullptr;
    const CliResult result = rig.Run({"read"});
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    // The step count tells the two ways apart where the exit code cannot: a read over the COM port
    // succeeds too but leaves the count at zero.
    EXPECT_EQ(chip.steps() > 0, c.bit_bang);
    if (!c.message.empty()) {
      EXPECT_NE(result.err.find("COM-Init-Error!"), std::string::npos) << result.err;
      EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // Applies to the case whose library refuses 1 ms: the chip must end up at the 2 ms it accepts.
    if (c.faults.least_latency_ms > 1) {
      EXPECT_EQ(chip.latency_ms(), c.faults.least_latency_ms);
    }
  }
}

// Uses one chip handle for two transfers: the first comes up one sample short, and the second must
// not begin with the sample left over from it.
TEST_F(D2xxChipsTest, SamplesThatComeTooLateAreNeverTakenForTheNextSteps) {
  sim::VirtualClock clock;
  sim::Controller controller(sim::DefaultControllerModel());
  sim::EmulatedFt232r cable(controller, clock);
  const TestFtd2xxDevice device{testing::kTestFt232rId, testing::kTestTypeFt232r, kSerial, -1,
                                &cable};
  testing::TestFtd2xxFaults late;
  // Holds back one sample, so the 62 steps below bring only 61 in time.
  late.late_samples = 1;
  library_.Configure({.devices = {device}, .faults = late});
  platform::D2xxChips chips(TestFtd2xxLibrary::Path(), &clock);
  std::string error;
  std::unique_ptr<platform::FtdiChip> chip = chips.Open({}, &error);
  ASSERT_TRUE(chip) << error;
  constexpr std::uint8_t kOutputs = platform::kFtdiTxd | platform::kFtdiRts | platform::kFtdiDtr;
  ASSERT_TRUE(chip->EnterSyncBitBang(kOutputs));
  // DTR on and off by turns: DSR follows a step behind, so a sample taken
  // one place off reads every DSR level inverted.
  std::vector<std::uint8_t> steps;
  for (int i = 0; i < 62; ++i)
    steps.push_back(i % 2 == 0 ? kOutputs & ~platform::kFtdiDtr : kOutputs);
  std::vector<std::uint8_t> samples(steps.size());
  // A short transfer has to fail as a whole; 61 samples must not be passed off as a full answer.
  EXPECT_FALSE(chip->Transfer(steps, samples));
  EXPECT_EQ(chip->ErrorText(), "the FTDI chip stopped answering (61 of 62 samples)");

  // Lifts the fault while the chip stays open, so the next transfer has to cope with whatever the
  // failed one left behind.
  library_.Configure({.devices = {device}});
  ASSERT_TRUE(chip->Transfer(steps, samples)) << chip->ErrorText();
  // Starts at 1 because sample 0 shows the level from before this transfer's first step. Step 0
  // has the DTR bit clear, so sample 1 must have DSR clear; step 1 sets it, so sample 2 must have
  // it set. One stale sample in front would turn each of these around.
  for (std::size_t i = 1; i < samples.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((samples[i] & platform::kFtdiDsr) == 0, (steps[i - 1] & platform::kFtdiDtr) == 0);
  }
}

}  // namespace
}  // namespace orv
