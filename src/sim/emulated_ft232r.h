// An FT232R USB-serial cable with the adapter and a controller behind it,
// offered as platform::FtdiChips, so the bit-bang backend above it runs as
// it would on a real cable. The pins and the bit-bang engine are
// sim/ft232r_pins.h.
//
// The USB side, as libftdi's calls see it: samples go back in IN packets of
// 62 bytes; a part-filled packet waits for the next tick of the latency
// timer. Every USB request costs a round trip. The TX FIFO (128) and RX
// FIFO (256) bound how far the chip runs ahead of the bus when the bus is
// given a packet time (0: the bus keeps up).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ftdi_chip.h"
#include "sim/controller.h"
#include "sim/ft232r_pins.h"
#include "sim/sim_clock.h"

namespace orv::sim {

struct Ft232rCosts {
  std::uint64_t round_trip_ns = 1'000'000;  // one USB request and its answer
  std::uint64_t out_packet_ns = 0;          // one 64-byte OUT packet on the bus
  std::uint64_t in_packet_ns = 0;           // one IN packet on the bus
};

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

  Controller& controller() { return pins_.controller(); }
  bool is_open() const { return open_; }
  bool in_bit_bang() const { return pins_.in_bit_bang(); }
  // The serial driver is attached (the tty exists) while no one holds the chip.
  bool serial_driver_attached() const { return !open_; }
  std::uint8_t pins() const { return pins_.pins(); }
  std::uint32_t step_rate() const { return pins_.step_rate(); }
  std::uint8_t latency_ms() const { return latency_ms_; }
  std::uint64_t usb_round_trips() const { return round_trips_; }
  // Bit-bang transfers made (each one write of steps and its samples).
  std::uint64_t transfers() const { return transfers_; }
  std::uint64_t steps() const { return pins_.steps(); }
  // While set, the chip is unplugged: every open fails, and so does every
  // call of a handle that is still held.
  bool& unplugged() { return unplugged_; }
  // Pulls the cable out as the next `transfers` bit-bang transfers have been
  // made (0: before the next one).
  void UnplugAfterTransfers(std::uint64_t transfers) { unplug_countdown_ = transfers; }
  // The pins and the bit-bang engine.
  Ft232rPins& io() { return pins_; }
  const std::vector<int>& data_at_rising_clock() const { return pins_.data_at_rising_clock(); }
  using PinChange = Ft232rPins::PinChange;
  void RecordPins(bool on) { pins_.RecordPins(on); }
  const std::vector<PinChange>& pin_changes() const { return pins_.pin_changes(); }
  const std::vector<PcLines>& lines_seen() const { return pins_.lines_seen(); }

 private:
  friend class Ft232rHandle;
  void Closed();
  void RoundTrip();
  void Reset();
  void SetLatency(std::uint8_t ms);
  void SetMode(bool bit_bang, std::uint8_t mask);
  void SetStepRate(std::uint32_t rate);
  void Transfer(const std::uint8_t* steps, std::uint8_t* samples, std::size_t count);

  Ft232rPins pins_;
  SimClock& clock_;
  Ft232rCosts costs_;
  std::string serial_;
  bool open_ = false;
  bool unplugged_ = false;
  std::optional<std::uint64_t> unplug_countdown_;
  std::uint8_t latency_ms_ = 16;
  std::uint64_t latency_phase_ns_ = 0;  // when the latency timer last sent a packet
  std::uint64_t round_trips_ = 0;
  std::uint64_t transfers_ = 0;
};

}  // namespace orv::sim
