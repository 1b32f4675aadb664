// An FT232R USB-serial cable with the adapter and a controller behind it,
// offered as platform::FtdiChips, so the bit-bang backend above it runs as
// it would on a real cable.
//
// The cable: the chip's TTL pins go through an RS-232 transceiver that
// inverts them, then to the adapter: TXD (D0) drives reset (break = TXD low
// = released), RTS# (D2) the clock (RTS on = D2 low = high), DTR# (D4) data
// out (DTR on = D4 low = 1); CTS# (D3) carries data in (1 = CTS on = D3
// low), and the adapter loops DTR back to DSR# (D5). RXD, DCD# and RI# idle
// high.
//
// The chip, in synchronous bit-bang mode: every byte written is one step
// at the step rate; the sample of a step is taken just before the step
// sets the outputs (one step behind). Outputs outside the mask keep their
// pull-ups (high); the output latch starts at 0 after a reset and shows at
// the pins the moment bit-bang mode turns them into outputs. Samples go
// back in IN packets of 62 bytes; a part-filled packet waits for the next
// tick of the latency timer. Every USB request costs a round trip. The TX
// FIFO (128) and RX FIFO (256) bound how far the chip runs ahead of the
// bus when the bus is given a packet time (0: the bus keeps up).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ftdi_chip.h"
#include "sim/controller.h"
#include "sim/sim_clock.h"
#include "sim/timing_judge.h"

namespace orv::sim {

struct Ft232rCosts {
  std::uint64_t round_trip_ns = 1'000'000;  // one USB request and its answer
  std::uint64_t out_packet_ns = 0;          // one 64-byte OUT packet on the bus
  std::uint64_t in_packet_ns = 0;           // one IN packet on the bus
};

inline constexpr std::uint32_t kFt232rTopStepRate = 3'000'000;
inline constexpr std::size_t kFt232rTxFifo = 128;
inline constexpr std::size_t kFt232rRxFifo = 256;
inline constexpr std::size_t kFt232rOutPacket = 64;
inline constexpr std::size_t kFt232rInPacketData = 62;
inline constexpr int kDataChangedAtEdge = -1;

class EmulatedFt232r final : public platform::FtdiChips {
 public:
  // `serial` is the chip's USB serial number.
  EmulatedFt232r(Controller& controller, SimClock& clock, Ft232rCosts costs = {},
                 std::string serial = "ORV00001");

  // Opens the cable when the selector names 0403:6001 (or any FTDI chip)
  // and, if it asks for one, this serial, but no COM port number (the cable
  // has none); one holder at a time.
  std::unique_ptr<platform::FtdiChip> Open(const platform::FtdiSelector& selector,
                                           std::string* error) override;

  Controller& controller() { return controller_; }
  bool is_open() const { return open_; }
  bool in_bit_bang() const { return bit_bang_; }
  // The serial driver is attached (the tty exists) while no one holds the chip.
  bool serial_driver_attached() const { return !open_; }
  std::uint8_t pins() const { return pins_; }
  std::uint32_t step_rate() const { return step_rate_; }
  std::uint8_t latency_ms() const { return latency_ms_; }
  std::uint64_t usb_round_trips() const { return round_trips_; }
  // Bit-bang transfers made (each one write of steps and its samples).
  std::uint64_t transfers() const { return transfers_; }
  std::uint64_t steps() const { return steps_; }
  // While set, the chip is unplugged: every open fails, and so does every
  // call of a handle that is still held.
  bool& unplugged() { return unplugged_; }
  // Pulls the cable out as the next `transfers` bit-bang transfers have been
  // made (0: before the next one).
  void UnplugAfterTransfers(std::uint64_t transfers) { unplug_countdown_ = transfers; }
  // What the controller saw at each rising clock edge: data out, or
  // kDataChangedAtEdge when data out changed in the same step.
  const std::vector<int>& data_at_rising_clock() const { return data_at_rising_clock_; }
  // When each change of the output pins reached them, and the lines the
  // controller saw after each, from RecordPins(true) on.
  struct PinChange {
    std::uint64_t t_ns = 0;
    std::uint8_t pins = 0;
  };
  void RecordPins(bool on) {
    recording_ = on;
    pin_changes_.clear();
    lines_seen_.clear();
  }
  const std::vector<PinChange>& pin_changes() const { return pin_changes_; }
  const std::vector<PcLines>& lines_seen() const { return lines_seen_; }

 private:
  friend class Ft232rHandle;
  void Closed();
  void RoundTrip();
  void Reset();
  void SetLatency(std::uint8_t ms);
  void SetMode(bool bit_bang, std::uint8_t mask);
  void SetStepRate(std::uint32_t rate);
  void Transfer(const std::uint8_t* steps, std::uint8_t* samples, std::size_t count);
  // The pins as the chip reads them at `t_ns`.
  std::uint8_t ReadPins(std::uint64_t t_ns);
  // Drives the outputs from the latch; tells the controller about a change.
  void Drive(std::uint64_t t_ns);

  Controller& controller_;
  SimClock& clock_;
  LineTimingJudge judge_;
  Ft232rCosts costs_;
  std::string serial_;
  bool open_ = false;
  bool unplugged_ = false;
  std::optional<std::uint64_t> unplug_countdown_;
  bool bit_bang_ = false;
  std::uint8_t mask_ = 0;
  std::uint8_t latch_ = 0;
  std::uint8_t pins_;
  std::uint32_t step_rate_ = kFt232rTopStepRate;
  std::uint8_t latency_ms_ = 16;
  std::uint64_t last_step_ns_ = 0;
  std::uint64_t latency_phase_ns_ = 0;  // when the latency timer last sent a packet
  std::uint64_t round_trips_ = 0;
  std::uint64_t transfers_ = 0;
  std::uint64_t steps_ = 0;
  std::vector<int> data_at_rising_clock_;
  bool recording_ = false;
  std::vector<PinChange> pin_changes_;
  std::vector<PcLines> lines_seen_;
};

}  // namespace orv::sim
