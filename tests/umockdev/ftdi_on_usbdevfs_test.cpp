// The FTDI bit-bang backend through libftdi1 and libusb themselves, on an
// FT232R emulated at the usbdevfs level: a settings Read gives the
// controller the traffic, and the pins the steps, that the emulated chip
// behind platform::FtdiChip gets; the chip is set up with the values asked
// for; every exchange is one OUT and one IN round trip, waited for without
// spinning libusb's event loop; and a cable pulled mid-Read stops the
// command loudly.
#include <gtest/gtest.h>

#include "cli/cli_rig.h"
#include "cli/exit_codes.h"
#include "resources/control_ids.h"
#include "settings/settings_fixture.h"
#include "umockdev/event_loop_calls.h"
#include "umockdev/usb_ft232r_cable.h"

namespace orv {
namespace {

using testing::Boxes;
using testing::ReadyController;
using testing::Traffic;

constexpr std::uint64_t kRoundTripNs = 1'000'000;
constexpr std::uint8_t kVendorOut = 0x40;
constexpr std::uint8_t kSetBaudRate = 0x03;
constexpr std::uint8_t kSetLatencyTimer = 0x09;
constexpr std::uint8_t kSetBitMode = 0x0B;

// What a Read leaves: the wire, the messages, the form, the pins.
struct ReadResult {
  std::vector<std::string> traffic;
  std::vector<testing::Box> boxes;
  std::vector<std::string> texts;
  std::vector<std::uint8_t> pins;  // each change of the outputs
  bool operator==(const ReadResult&) const = default;
};

ReadResult ReadOn(testing::Rig& rig, sim::Ft232rPins& pins) {
  pins.RecordPins(true);
  ui::HeadlessWindow& main = rig.main();
  EXPECT_TRUE(main.Click(res::kReadButton));
  rig.link().ClosePort();
  ReadResult result{Traffic(rig.controller()), Boxes(rig.desktop()), {}, {}};
  for (int id : {res::kVersionField, res::kControlSpeedEdit, res::kStartupPowerEdit,
                 res::kNeutralPulseField}) {
    result.texts.push_back(main.Text(id));
  }
  for (const sim::Ft232rPins::PinChange& change : pins.pin_changes()) {
    result.pins.push_back(change.pins);
  }
  return result;
}

testing::RigOptions Type21() {
  testing::RigOptions options;
  options.model = ReadyController("type21.json");
  return options;
}

std::vector<std::uint16_t> Values(const sim::Ft232rUsbDevice& chip, std::uint8_t request) {
  std::vector<std::uint16_t> values;
  for (const auto& record : chip.control_requests()) {
    if (record.setup.request_type == kVendorOut && record.setup.request == request) {
      values.push_back(record.setup.value);
    }
  }
  return values;
}

TEST(FtdiOnUsbdevfs, AReadThroughLibftdiIsTheEmulatedChipsReadInOneRoundTripAnExchange) {
  // The reference: the same Read on the emulated chip behind FtdiChip.
  testing::Rig reference(Type21());
  reference.machine().AttachFt232r();
  reference.OpenMainWindow();
  sim::EmulatedFt232r& model = *reference.machine().ft232r();
  const std::uint64_t steps_before = model.steps();
  const std::uint64_t transfers_before = model.transfers();
  const ReadResult expected = ReadOn(reference, model.io());
  ASSERT_EQ(expected.boxes, std::vector<testing::Box>{});
  ASSERT_FALSE(expected.traffic.empty());

  testing::Rig rig(Type21());
  testing::UsbFt232rCable cable(rig.machine());
  ASSERT_TRUE(cable.ok()) << cable.error();
  rig.OpenMainWindow();
  sim::Ft232rUsbDevice& chip = cable.chip();
  testing::ResetEventLoopCalls();
  EXPECT_EQ(ReadOn(rig, chip.io()), expected);
  EXPECT_EQ(cable.node().unknown_requests(), std::vector<unsigned long>{});
  const auto& transfers = cable.transfers();
  ASSERT_EQ(transfers.size(), model.transfers() - transfers_before);
  std::uint64_t steps = 0;
  for (const auto& transfer : transfers) steps += transfer.steps;
  EXPECT_EQ(steps, model.steps() - steps_before);

  // Opened at 3 MBd in sync bit-bang mode on TXD, RTS and DTR, with the
  // latency timer at 1 ms; the serial driver away while the port was open.
  const std::vector<std::uint16_t> rates = Values(chip, kSetBaudRate);
  ASSERT_FALSE(rates.empty());
  EXPECT_EQ(rates.back(), 0x0000);
  EXPECT_EQ(chip.io().step_rate(), sim::kFt232rTopStepRate);
  EXPECT_EQ(Values(chip, kSetLatencyTimer), std::vector<std::uint16_t>{1});
  EXPECT_EQ(Values(chip, kSetBitMode), (std::vector<std::uint16_t>{0x0400, 0x0415, 0x0000}));
  EXPECT_EQ(cable.node().driver_changes(), (std::vector<std::string>{"detach", "attach"}));
  EXPECT_TRUE(cable.node().serial_driver_attached());

  // Each transfer of steps is one OUT URB, and its samples are back one
  // round trip and the steps' own time (with two packets of padding at
  // most) after it began: no second IN round trip, no latency wait.
  EXPECT_EQ(chip.step_urbs(), transfers.size());
  EXPECT_LE(chip.in_urbs(), 2 * transfers.size());
  std::size_t slow = 0;
  for (const auto& transfer : transfers) {
    const std::uint64_t steps_ns = (transfer.steps + 2 * sim::kFt232rInPacketData) *
                                   1'000'000'000ull / sim::kFt232rTopStepRate;
    if (transfer.ns > kRoundTripNs + steps_ns) ++slow;
  }
  EXPECT_EQ(slow, 0u) << "of " << transfers.size();
  // Waited for in libusb's event loop, never spinning it.
  EXPECT_EQ(testing::CountedEventLoopCalls().zero_timeouts, 0u);
  EXPECT_LE(testing::CountedEventLoopCalls().calls, 6 * transfers.size());
}

TEST(FtdiOnUsbdevfs, ACablePulledMidReadStopsTheCommandLoudly) {
  std::uint64_t exchanges = 0;
  {
    testing::CliRig clean;
    testing::UsbFt232rCable cable(clean.machine());
    ASSERT_TRUE(cable.ok()) << cable.error();
    ASSERT_EQ(clean.Run({"read"}).exit_code, cli::kExitOk);
    exchanges = cable.chip().step_urbs();
  }
  testing::CliRig rig;
  testing::UsbFt232rCable cable(rig.machine());
  ASSERT_TRUE(cable.ok()) << cable.error();
  cable.chip().UnplugAfterOutUrbs(exchanges / 2);
  const testing::CliResult pulled = rig.Run({"read"});
  EXPECT_EQ(pulled.exit_code, cli::kExitFailed);
  EXPECT_EQ(pulled.out, "") << "no form of made-up values";
  EXPECT_NE(pulled.err.find("Error: no connection!\n  COM1"), std::string::npos) << pulled.err;
  EXPECT_NE(pulled.err.find("No such device"), std::string::npos) << pulled.err;
}

}  // namespace
}  // namespace orv
