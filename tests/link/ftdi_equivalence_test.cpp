// The FT232R bit-bang backend against the native one: every command gives
// the controller the same bytes, resets and programming frames, and the user
// the same output, messages and exit code.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_rig.h"
#include "cli/exit_codes.h"
#include "link/wire.h"

namespace orv {
namespace {

using testing::CliResult;
using testing::CliRig;

// What one command did on one cable: the user's side in result, the controller's side in the other
// fields. RunOn fills it from a fresh rig and the tests compare two traces field by field, so a
// new field has no effect until a test has an EXPECT for it.
struct Trace {
  CliResult result;
  std::vector<std::uint8_t> bytes;
  std::vector<sim::DecodedCommand> commands;
  std::vector<sim::AvrEvent> frames;
  int resets = 0;
  std::vector<int> data_at_rising_clock;
};

// A cable with a fault planted between the backend and the chip.
enum class Fault {
  kSampleOneStepEarly,  // each sample is the one taken a step before
  kMergedRisingEdge,    // data out changes only with the rising clock
};

// Forwards each call to the chip it owns and alters only Transfer: the merged edge changes the
// steps before they go out, the early sample changes the samples after they come back. Its state
// runs across transfers, so a fault also shows where one transfer ends and the next begins.
class FaultyChip final : public platform::FtdiChip {
 public:
  FaultyChip(std::unique_ptr<platform::FtdiChip> chip, Fault fault)
      : chip_(std::move(chip)), fault_(fault) {}
  bool Reset() override { return chip_->Reset(); }
  bool SetLatencyTimer(std::uint8_t ms) override { return chip_->SetLatencyTimer(ms); }
  bool EnterSyncBitBang(std::uint8_t mask) override { return chip_->EnterSyncBitBang(mask); }
  bool SetStepRate(std::uint32_t rate) override { return chip_->SetStepRate(rate); }
  bool LeaveBitBang() override { return chip_->LeaveBitBang(); }
  std::string ErrorText() const override { return chip_->ErrorText(); }

  bool Transfer(std::span<const std::uint8_t> steps, std::span<std::uint8_t> samples) override {
    // The caller's steps are read-only, so the fault is applied to a copy.
    std::vector<std::uint8_t> sent(steps.begin(), steps.end());
    if (fault_ == Fault::kMergedRisingEdge) HoldDataUntilRisingClock(sent);
    // An empty sample buffer counts as a failure too; samples.back() below needs at least one
    // element.
    if (!chip_->Transfer(sent, samples) || samples.empty()) return false;
    if (fault_ == Fault::kSampleOneStepEarly) {
      const std::uint8_t last = samples.back();
      // Runs from the back so that samples[k - 1] still has its own value when it is copied. With
      // last_ = p, the samples a, b, c become p, a, b, and c is kept for the start of the next
      // transfer.
      for (std::size_t k = samples.size(); k-- > 0;) samples[k] = k > 0 ? samples[k - 1] : last_;
      last_ = last;
    }
    return true;
  }

 private:
  void HoldDataUntilRisingClock(std::vector<std::uint8_t>& steps) {
    using platform::kFtdiDtr;
    using platform::kFtdiRts;
    for (std::uint8_t& step : steps) {
      // The clock pin is active low: RTS going from 1 to 0 in the pin byte is the rising clock.
      const bool rising = (sent_ & kFtdiRts) != 0 && (step & kFtdiRts) == 0;
      // While the clock is low, data out keeps its previous level. If DTR goes from 1 to 0 with
      // RTS still 1, the step is sent with DTR 1; the next step, with RTS 0, lets the 0 through
      // together with the edge. Once the clock is high, data changes pass unaltered.
      if (!rising && (step & kFtdiRts) != 0) {
        step = static_cast<std::uint8_t>((step & ~kFtdiDtr) | (sent_ & kFtdiDtr));
      }
      // Stores the step as altered, not as requested, so a held level lasts over any number of
      // low-clock steps.
      sent_ = step;
    }
  }

  std::unique_ptr<platform::FtdiChip> chip_;
  Fault fault_;
  // Stands in for the sample before the first one: all pins high.
  std::uint8_t last_ = 0xFF;
  std::uint8_t sent_ = 0xFF;
};

class FaultyChips final : public platform::FtdiChips {
 public:
  FaultyChips(platform::FtdiChips& chips, Fault fault) : chips_(chips), fault_(fault) {}
  std::unique_ptr<platform::FtdiChip> Open(const platform::FtdiSelector& selector,
                                           std::string* error) override {
    auto chip = chips_.Open(selector, error);
    // A failed open stays a null pointer, with the error text left as the wrapped Open set it.
    return chip ? std::make_unique<FaultyChip>(std::move(chip), fault_) : nullptr;
  }

 private:
  // Not owned: the wrapped chips must outlive this object.
  platform::FtdiChips& chips_;
  Fault fault_;
};

// The name labels failures. An argument that is exactly "UPDATE" is replaced by the path of the
// update file in RunOn.
struct CommandCase {
  const char* name;
  std::vector<std::string> args;
};

enum class Cable { kNative, kFt232r };

// Runs one command on a new rig, so no state carries over between traces. A fault may be given
// only with kFt232r, since it wraps the chip attached here.
Trace RunOn(Cable cable, const CommandCase& command, std::optional<Fault> fault = {}) {
  sim::ControllerModel model = sim::DefaultControllerModel();
  model.cells[15] = 0x9C;
  CliRig rig(model);
  const bool ft232r = cable != Cable::kNative;
  if (ft232r) rig.machine().AttachFt232r();
  // Declared outside the if because the platform gets a plain pointer to faulty_ports, which must
  // still be valid when the command runs.
  std::optional<FaultyChips> faulty;
  std::optional<platform::FtdiPorts> faulty_ports;
  if (fault) {
    faulty.emplace(*rig.machine().ft232r(), *fault);
    faulty_ports.emplace(*faulty, std::map<std::string, platform::FtdiSelector>{{"COM1", {}}});
    rig.machine().platform().ftdi_ports = &*faulty_ports;
  }
  rig.machine().serial_adapter().RecordLines(true);
  const std::string update = rig.WriteFile("V2105_2105.upd", "0000:00C0\n0001:0012\n0040:0034\n");
  std::vector<std::string> args;
  for (const std::string& arg : command.args) args.push_back(arg == "UPDATE" ? update : arg);
  Trace trace;
  trace.result = rig.Run(args);
  // Puts the placeholder back in place of the path, so the outputs of two rigs can be compared
  // even if their paths differ. Only the first occurrence in out is replaced; err is left alone.
  const std::size_t at = trace.result.out.find(update);
  if (at != std::string::npos) trace.result.out.replace(at, update.size(), "UPDATE");
  if (ft232r) {
    // Shows that the command really went through the FT232R; had it used the serial adapter, the
    // comparison would be native against native.
    EXPECT_GT(rig.machine().ft232r()->steps(), 0u);
    EXPECT_EQ(rig.machine().serial_adapter().accesses(), 0u);
  }
  trace.bytes = rig.controller().bytes_received();
  trace.commands = rig.controller().log();
  trace.frames = rig.controller().avr().log();
  trace.resets = rig.controller().resets();
  trace.data_at_rising_clock =
      ft232r ? rig.machine().ft232r()->data_at_rising_clock()
             : testing::BitsAtRisingClock(rig.machine().serial_adapter().line_events());
  return trace;
}

TEST(FtdiEquivalence, EveryCommandLooksTheSameToControllerAndUser) {
  const CommandCase cases[] = {
      {"read", {"read"}},
      {"write", {"write", "--set", "control_speed=33"}},
      {"memory write", {"write", "--memory", "1", "--set", "startup_power=30"}},
      {"info", {"info"}},
      {"calibrate", {"calibrate"}},
      {"update", {"update", "UPDATE", "--yes"}},
  };
  for (const CommandCase& command : cases) {
    SCOPED_TRACE(command.name);
    const Trace native = RunOn(Cable::kNative, command);
    const Trace ftdi = RunOn(Cable::kFt232r, command);
    // Only the native run is checked for success; the equal exit codes below extend that to the
    // FT232R.
    EXPECT_EQ(native.result.exit_code, cli::kExitOk) << native.result.err;
    EXPECT_EQ(ftdi.result.exit_code, native.result.exit_code);
    EXPECT_EQ(ftdi.result.out, native.result.out);
    EXPECT_EQ(ftdi.result.err, native.result.err);
    EXPECT_EQ(ftdi.bytes, native.bytes);
    EXPECT_EQ(ftdi.commands, native.commands);
    EXPECT_EQ(ftdi.frames, native.frames);
    EXPECT_EQ(ftdi.resets, native.resets);
    EXPECT_EQ(ftdi.data_at_rising_clock, native.data_at_rising_clock);
  }
}

TEST(FtdiEquivalence, APlantedFaultChangesTheTrace) {
  const CommandCase read{"read", {"read"}};
  const Trace native = RunOn(Cable::kNative, read);
  const Trace merged = RunOn(Cable::kFt232r, read, Fault::kMergedRisingEdge);
  // Shows that the rising-clock record can tell the cables apart, so its equality in the test
  // above means something.
  EXPECT_NE(merged.data_at_rising_clock, native.data_at_rising_clock);
}

// The link holds the lines at least two delay units before every sample,
// so a sample a step (333 ns) early still reads the settled level.
TEST(FtdiEquivalence, ASampleOneStepEarlyReadsTheSame) {
  const CommandCase read{"read", {"read"}};
  const Trace native = RunOn(Cable::kNative, read);
  const Trace early = RunOn(Cable::kFt232r, read, Fault::kSampleOneStepEarly);
  EXPECT_EQ(early.result.out, native.result.out);
  EXPECT_EQ(early.bytes, native.bytes);
}

}  // namespace
}  // namespace orv
