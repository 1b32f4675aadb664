// Every line backend gives the controller the same wire: for each command,
// the data-out level at each rising clock edge, the reset changes, the bytes
// and commands the controller took, and the same output, exit code and
// controller memory, as the native backend on a native port. Planted faults
// in a backend must show as a difference.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/cli_rig.h"
#include "link/lean_tty_backend.h"
#include "link/line_backend.h"
#include "link/rewriting_backend.h"
#include "platform/ftdi_ports.h"
#include "sim/controller.h"
#include "sim/emulated_ft232r.h"
#include "sim/simulated_adapter.h"
#include "support/timing_kept.h"

namespace orv {
namespace {

using link::LineStep;
using testing::CliResult;
using testing::CliRig;
using testing::Planted;
using testing::RewritingBackend;
using Kind = LineStep::Kind;

// A cable and the options that pick its backend. A new backend adds a row.
struct Backend {
  const char* name;
  sim::SimulatedAdapter adapter;
  std::vector<std::string> options;
  // Set: the serial adapter's port behaves so instead.
  std::optional<sim::PortModel> port = std::nullopt;
};

const sim::SimulatedAdapter kNativePort{};
const sim::SimulatedAdapter kUsbSerial{sim::SimulatedAdapter::Kind::kUsbSerial, 1};
const sim::SimulatedAdapter kFt232r{sim::SimulatedAdapter::Kind::kFt232r, 1};

const std::vector<Backend> kBackends = {
    {"lean tty chosen by the driver", kUsbSerial, {}},
    // The tty's TIOCMSET on every system: at 2 ms a call, one line a call
    // makes a 0x00 byte after a write too slow for the controller's 100 ms.
    {"lean tty at 2 ms per call", kNativePort, {}, sim::UsbSerialPortModel(2)},
    {"lean tty forced on a native port", kNativePort, {"--line-backend", "lean-tty"}},
    {"lean tty on Windows' CH340 driver, one line a call", kNativePort, {},
     sim::WindowsUsbSerialPortModel(1)},
    {"lean tty on usbser, whose RTS waits for DTR", kNativePort, {}, sim::UsbserPortModel(1)},
    {"native on usbser", kNativePort, {"--line-backend", "native"}, sim::UsbserPortModel(1)},
    {"FT232R bit-bang", kFt232r, {}},
    {"FT232R bit-bang at 2 ms per round trip", {sim::SimulatedAdapter::Kind::kFt232r, 2}, {}},
};

// Puts the row's port model on the serial adapter.
std::function<void(sim::SimulatedMachine&)> PortOf(const Backend& backend) {
  if (!backend.port) return nullptr;
  return [port = *backend.port](sim::SimulatedMachine& machine) {
    machine.serial_adapter().SetPortModel(port);
  };
}

// A command run against a controller.
struct Scenario {
  const char* name;
  std::function<void(sim::ControllerModel&)> prepare;
  std::function<std::vector<std::string>(CliRig&)> args;
};

const std::vector<Scenario> kScenarios = {
    {"read", nullptr,
     [](CliRig&) {
       return std::vector<std::string>{"read", "--json"};
     }},
    {"write", nullptr,
     [](CliRig&) {
       return std::vector<std::string>{"write", "--set", "startup_power=30", "--set", "timing=30"};
     }},
    {"model memory write", nullptr,
     [](CliRig&) {
       return std::vector<std::string>{"write", "--memory", "1", "--set", "startup_power=25"};
     }},
    {"info", nullptr, [](CliRig&) { return std::vector<std::string>{"info"}; }},
    {"calibrate", [](sim::ControllerModel& model) { model.cells[15] = 0x9C; },
     [](CliRig&) { return std::vector<std::string>{"calibrate"}; }},
    {"update", nullptr,
     [](CliRig& rig) {
       const std::string file =
           rig.WriteFile("V2105_2105.upd", "0000:00C0\n0001:0012\n0040:0034\n0041:0056\n");
       return std::vector<std::string>{"update", file, "--yes"};
     }},
};

// What the controller saw and what the user saw.
struct Trace {
  std::vector<int> data_at_rising_clock;
  std::vector<bool> reset_changes;  // true: released
  std::vector<std::uint8_t> bytes_received;
  std::vector<sim::DecodedCommand> log;
  std::array<std::uint8_t, sim::kCellCount> cells{};
  // The controller's verdict on the timing it was given.
  std::vector<sim::TimingBreach> timing_breaches;
  int exit_code = -1;
  std::string out;
  std::string err;
  bool operator==(const Trace&) const = default;
};

// Changes what the machine's ports lead to before the command runs.
using Rewire = std::function<void(sim::SimulatedMachine&)>;

Trace RunScenario(const Scenario& scenario, const sim::SimulatedAdapter& adapter,
                  const std::vector<std::string>& options,
                  link::Link::PortBackendFactory factory = nullptr,
                  const Rewire& rewire = nullptr) {
  sim::ControllerModel model = sim::DefaultControllerModel();
  if (scenario.prepare) scenario.prepare(model);
  CliRig rig(model, "COM1", "COM1", adapter);
  rig.SetLineBackendFactory(std::move(factory));
  if (rewire) rewire(rig.machine());
  std::vector<std::string> args = options;
  const std::vector<std::string> command = scenario.args(rig);
  args.insert(args.end(), command.begin(), command.end());
  rig.adapter().RecordLines(true);
  sim::EmulatedFt232r* ft232r = rig.machine().ft232r();
  if (ft232r != nullptr) ft232r->RecordPins(true);
  const CliResult result = rig.Run(args);

  Trace trace;
  sim::PcLines before;
  bool first = true;
  // The controller sits behind whichever cable the machine has.
  for (const sim::PcLines& lines :
       ft232r != nullptr ? ft232r->lines_seen() : rig.adapter().lines_seen()) {
    if (!first && before.clock == 0 && lines.clock == 1) {
      trace.data_at_rising_clock.push_back(lines.data);
    }
    if (first || before.reset_released != lines.reset_released) {
      trace.reset_changes.push_back(lines.reset_released);
    }
    before = lines;
    first = false;
  }
  trace.bytes_received = rig.controller().bytes_received();
  trace.log = rig.controller().log();
  trace.cells = rig.controller().model().cells;
  // Judged here, with the rest of the trace, rather than by the rig.
  trace.timing_breaches = rig.controller().timing().breaches();
  rig.controller().timing().Clear();
  trace.exit_code = result.exit_code;
  // File names hold the rig's own temporary directory.
  trace.out = result.out;
  for (std::size_t at; (at = trace.out.find(rig.dir().path())) != std::string::npos;) {
    trace.out.replace(at, rig.dir().path().size(), "DIR");
  }
  trace.err = result.err;
  return trace;
}

class BackendEquivalence : public ::testing::TestWithParam<Backend> {};

TEST_P(BackendEquivalence, EveryCommandGivesTheNativeWireAndResults) {
  const Backend& backend = GetParam();
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    const Trace native = RunScenario(scenario, kNativePort, {});
    ASSERT_EQ(native.exit_code, 0) << native.err;
    ASSERT_FALSE(native.data_at_rising_clock.empty());
    ASSERT_EQ(native.timing_breaches, std::vector<sim::TimingBreach>{});
    const Trace other =
        RunScenario(scenario, backend.adapter, backend.options, nullptr, PortOf(backend));
    EXPECT_EQ(other.data_at_rising_clock, native.data_at_rising_clock);
    EXPECT_EQ(other.reset_changes, native.reset_changes);
    EXPECT_EQ(other.bytes_received, native.bytes_received);
    EXPECT_EQ(other.log, native.log);
    EXPECT_EQ(other.cells, native.cells);
    EXPECT_EQ(other.timing_breaches, native.timing_breaches);
    EXPECT_EQ(other.exit_code, native.exit_code);
    EXPECT_EQ(other.out, native.out);
    EXPECT_EQ(other.err, native.err);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendEquivalence, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<Backend>& row) {
                           std::string name;
                           for (const char c : std::string(row.param.name)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

// Data out changed with the rising clock: what a TIOCMSET of both lines
// may show the controller.
std::vector<LineStep> MergeDataIntoRisingClock(std::span<const LineStep> steps) {
  std::vector<LineStep> out(steps.begin(), steps.end());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i].kind != Kind::kDataOut) continue;
    std::size_t j = i + 1;
    while (j < out.size() && out[j].kind == Kind::kHold) ++j;
    if (j < out.size() && out[j].kind == Kind::kClock && out[j].value == 1) {
      const LineStep data = out[i];
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(j), data);  // right after the clock
      i = j;
    }
  }
  return out;
}

// Each sample moved to just before the last clock change to `level` ahead
// of it.
std::vector<LineStep> SampleBeforeClock(std::span<const LineStep> steps, int level) {
  std::vector<LineStep> out;
  for (const LineStep& step : steps) {
    if (step.kind != Kind::kSample) {
      out.push_back(step);
      continue;
    }
    std::size_t at = out.size();
    while (at > 0 && !(out[at - 1].kind == Kind::kClock && out[at - 1].value == level)) --at;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at > 0 ? at - 1 : 0), step);
  }
  return out;
}

// Each sample taken one clock step early: before the falling clock that
// puts out the bit it should read.
std::vector<LineStep> SampleOneStepEarly(std::span<const LineStep> steps) {
  return SampleBeforeClock(steps, 0);
}

// Each sample taken while the clock is still low, before the rising clock
// of its bit: the controller's bit shows only once the clock is high.
std::vector<LineStep> SampleBeforeRisingClock(std::span<const LineStep> steps) {
  return SampleBeforeClock(steps, 1);
}

// The data-out change to 0 after the rising clock of a bit that sends a 1
// left out: the loop-back then proves a copy newer than a change made
// before the rising clock, before the controller's bit shows.
std::vector<LineStep> WithoutLoopBackMarker(std::span<const LineStep> steps) {
  std::vector<LineStep> out;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const bool marker = steps[i].kind == Kind::kDataOut && steps[i].value == 0 &&
                        i + 1 < steps.size() && steps[i + 1].kind == Kind::kDataOut;
    if (!marker) out.push_back(steps[i]);
  }
  return out;
}

struct PlantedFault {
  const char* name;
  RewritingBackend::Rewrite rewrite;
  sim::SimulatedAdapter cable = kUsbSerial;
};

// On a usbser port every RTS escape is followed at once by a DTR escape,
// which sends the RTS change to the device (at DTR's level, or at the next
// data bit where that joins the falling clock); whichever backend drives it.
// Without it the device never sees the clock and the command fails.
TEST(UsbserPort, EveryClockChangeIsFollowedByDtr) {
  using platform::LineEscape;
  for (const char* mode : {"auto", "native"}) {
    SCOPED_TRACE(mode);
    CliRig rig(sim::DefaultControllerModel());
    rig.adapter().SetPortModel(sim::UsbserPortModel(1));
    rig.adapter().RecordLines(true);
    const CliResult result = rig.Run({"--line-backend", mode, "read"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const std::vector<sim::LineEvent>& events = rig.adapter().line_events();
    int clock_changes = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
      const LineEscape escape = events[i].escape;
      if (events[i].kind != sim::LineEvent::Kind::kEscape ||
          (escape != LineEscape::kSetRts && escape != LineEscape::kClrRts)) {
        continue;
      }
      ++clock_changes;
      ASSERT_LT(i + 1, events.size());
      const sim::LineEvent& next = events[i + 1];
      EXPECT_TRUE(next.kind == sim::LineEvent::Kind::kEscape &&
                  (next.escape == LineEscape::kSetDtr || next.escape == LineEscape::kClrDtr))
          << "event " << i + 1 << " after a clock change";
    }
    EXPECT_GT(clock_changes, 100);
  }
}

// A CH340 whose reports come every millisecond, up to 1 ms late.
sim::SimulatedAdapter JitteryUsbSerial() {
  sim::CableTiming timing;
  timing.report_period_ns = 1'000'000;
  timing.report_jitter_ns = 1'000'000;
  return {sim::SimulatedAdapter::Kind::kUsbSerial, 1, timing};
}

TEST(BackendEquivalence, APlantedFaultInABackendShowsOnTheWire) {
  const Scenario& read = kScenarios.front();
  const Trace native = RunScenario(read, kNativePort, {});
  for (const PlantedFault& fault :
       {PlantedFault{"merged rising edge", MergeDataIntoRisingClock},
        PlantedFault{"sample one step early", SampleOneStepEarly},
        PlantedFault{"sample before the rising clock", SampleBeforeRisingClock},
        PlantedFault{"no loop-back marker", WithoutLoopBackMarker, JitteryUsbSerial()}}) {
    SCOPED_TRACE(fault.name);
    const Trace faulty = RunScenario(read, fault.cable, {}, Planted(fault.rewrite));
    EXPECT_NE(faulty, native);
    // The rewrite alone, without the fault, keeps the wire.
    const Trace clean = RunScenario(read, fault.cable, {}, Planted([](std::span<const LineStep> s) {
                                      return std::vector<LineStep>(s.begin(), s.end());
                                    }));
    EXPECT_EQ(clean, native);
  }
}

// An FT232R cable with a fault planted between the bit-bang backend and the
// chip, in the pin bytes it is sent or the samples it gives back.
enum class PinFault {
  kMergedRisingEdge,          // data out changes only with the rising clock
  kSampleBeforeFallingClock,  // each sample as it stood before the last falling clock
  kSampleOnePinStepEarly,     // each sample a step (333 ns) early: harmless
};

class FaultyChip final : public platform::FtdiChip {
 public:
  FaultyChip(std::unique_ptr<platform::FtdiChip> chip, PinFault fault)
      : chip_(std::move(chip)), fault_(fault) {}
  bool Reset() override { return chip_->Reset(); }
  bool SetLatencyTimer(std::uint8_t ms) override { return chip_->SetLatencyTimer(ms); }
  bool EnterSyncBitBang(std::uint8_t mask) override { return chip_->EnterSyncBitBang(mask); }
  bool SetStepRate(std::uint32_t rate) override { return chip_->SetStepRate(rate); }
  bool LeaveBitBang() override { return chip_->LeaveBitBang(); }
  std::string ErrorText() const override { return chip_->ErrorText(); }

  bool Transfer(std::span<const std::uint8_t> steps, std::span<std::uint8_t> samples) override {
    using platform::kFtdiDtr;
    using platform::kFtdiRts;  // low: clock high
    std::vector<std::uint8_t> sent(steps.begin(), steps.end());
    if (fault_ == PinFault::kMergedRisingEdge) {
      for (std::uint8_t& step : sent) {
        // While the clock stays low, data out keeps its level.
        if ((step & kFtdiRts) != 0) {
          step = static_cast<std::uint8_t>((step & ~kFtdiDtr) | (last_sent_ & kFtdiDtr));
        }
        last_sent_ = step;
      }
    }
    std::vector<std::uint8_t> raw(samples.size());
    if (!chip_->Transfer(sent, raw)) return false;
    for (std::size_t k = 0; k < raw.size(); ++k) {
      switch (fault_) {
        case PinFault::kMergedRisingEdge:
          samples[k] = raw[k];
          break;
        case PinFault::kSampleOnePinStepEarly:
          samples[k] = previous_;
          previous_ = raw[k];
          break;
        case PinFault::kSampleBeforeFallingClock:
          samples[k] = before_fall_;
          if ((clock_pins_ & kFtdiRts) == 0 && (sent[k] & kFtdiRts) != 0) before_fall_ = raw[k];
          clock_pins_ = sent[k];
          break;
      }
    }
    return true;
  }

 private:
  std::unique_ptr<platform::FtdiChip> chip_;
  PinFault fault_;
  std::uint8_t last_sent_ = 0xFF;
  std::uint8_t previous_ = 0xFF;
  std::uint8_t before_fall_ = 0xFF;
  std::uint8_t clock_pins_ = 0xFF;
};

class FaultyChips final : public platform::FtdiChips {
 public:
  FaultyChips(platform::FtdiChips& chips, PinFault fault) : chips_(chips), fault_(fault) {}
  std::unique_ptr<platform::FtdiChip> Open(const platform::FtdiSelector& selector,
                                           std::string* error) override {
    auto chip = chips_.Open(selector, error);
    return chip ? std::make_unique<FaultyChip>(std::move(chip), fault_) : nullptr;
  }

 private:
  platform::FtdiChips& chips_;
  PinFault fault_;
};

TEST(BackendEquivalence, APlantedFaultInTheBitBangBackendShowsOnTheWire) {
  const Scenario& read = kScenarios.front();
  const Trace native = RunScenario(read, kNativePort, {});
  struct Case {
    const char* name;
    PinFault fault;
    bool shows;
  };
  // A sample one pin step early still reads the level the link held for
  // two delay units: the holds leave that much room.
  for (const Case& c :
       {Case{"merged rising edge", PinFault::kMergedRisingEdge, true},
        Case{"sample before the falling clock", PinFault::kSampleBeforeFallingClock, true},
        Case{"sample one pin step early", PinFault::kSampleOnePinStepEarly, false}}) {
    SCOPED_TRACE(c.name);
    std::optional<FaultyChips> chips;
    std::optional<platform::FtdiPorts> ports;
    const Trace faulty =
        RunScenario(read, kFt232r, {}, nullptr, [&](sim::SimulatedMachine& machine) {
          chips.emplace(*machine.ft232r(), c.fault);
          ports.emplace(*chips, std::map<std::string, platform::FtdiSelector>{{"COM1", {}}});
          machine.platform().ftdi_ports = &*ports;
        });
    EXPECT_EQ(faulty != native, c.shows);
  }
}

}  // namespace
}  // namespace orv
