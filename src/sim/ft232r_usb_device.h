// An FT232R cable as the USB host sees it: its descriptors, the requests
// libusb and libftdi send on endpoint 0, and URBs on its bulk endpoints
// (0x02 OUT: steps; 0x81 IN: two status bytes and up to 62 samples a
// packet), on the emulator's clock. The pins and the bit-bang engine are
// sim/ft232r_pins.h, with the adapter and controller behind them. A test
// puts it behind a usbdevfs node (tests/umockdev/), so that libusb and
// libftdi themselves run above it.
//
// Timing. Host time is the clock's; the chip sees a URB half a round trip
// after it was submitted, and the host sees the chip finish one half a round
// trip later (a control request: a whole round trip, its effect half-way).
// - OUT: packets of 64 enter the TX FIFO (128) one packet time apart, each
//   once the FIFO has room for it; the URB completes with its last packet.
// - The chip runs the steps at the step rate. Each sample goes into the
//   current IN packet; a packet with 62 samples is ready at once. The
//   latency timer, restarted by each packet made or sent, makes a packet of
//   what there is when none waits, of the status bytes alone when there is
//   nothing: after an idle gap the first packet is status only. With 256
//   samples not sent the chip stops until a packet goes.
// - IN URBs take the ready packets in turn, one packet time apart; one
//   completes when it is full or has taken a short packet.
// - Outside bit-bang mode OUT bytes go out as serial characters (the
//   controller sees nothing) and IN packets hold the status bytes only.
// - Unplugged: every URB in flight ends at once (kShutdown), and every
//   later submission fails (kNoDevice).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/emulated_ft232r.h"
#include "sim/ft232r_pins.h"
#include "sim/sim_clock.h"

namespace orv::sim {

// A control request's setup packet.
struct UsbSetup {
  std::uint8_t request_type = 0;
  std::uint8_t request = 0;
  std::uint16_t value = 0;
  std::uint16_t index = 0;
  std::uint16_t length = 0;
  bool operator==(const UsbSetup&) const = default;
};

// How a URB ends, or why one is refused; usbfs gives them as errno values.
enum class UrbStatus {
  kDone,
  kStall,      // the chip refused a control request (EPIPE)
  kCancelled,  // discarded (ENOENT)
  kShutdown,   // the cable was pulled while it was in flight (ESHUTDOWN)
  kOverflow,   // more came than it had room for (EOVERFLOW)
  kNoDevice,   // submitted to a pulled cable (ENODEV)
  kInvalid,    // an endpoint the chip lacks; a discard of what is not in flight (EINVAL)
};

class Ft232rUsbDevice {
 public:
  using UrbId = std::uint64_t;
  static constexpr std::uint8_t kOutEndpoint = 0x02;
  static constexpr std::uint8_t kInEndpoint = 0x81;
  static constexpr std::size_t kMaxPacket = 64;

  Ft232rUsbDevice(Controller& controller, SimClock& clock, Ft232rCosts costs = {},
                  std::string serial = "A50285BI");

  // The device descriptor, then the configuration with its interface and
  // endpoints: what sysfs shows as "descriptors".
  std::vector<std::uint8_t> Descriptors() const;
  const std::string& serial() const { return serial_; }

  // A URB submitted now: kDone when taken, else why not. `out_data` is what
  // an OUT URB carries (a control request's data stage); `in_length` what
  // an IN URB has room for.
  UrbStatus SubmitControl(UrbId id, const UsbSetup& setup, std::span<const std::uint8_t> out_data);
  UrbStatus SubmitBulk(UrbId id, std::uint8_t endpoint, std::span<const std::uint8_t> out_data,
                       std::size_t in_length);
  // A URB in flight is cancelled: it completes now (kCancelled) with what it
  // had moved. kInvalid when it is not in flight (it completed already).
  UrbStatus Discard(UrbId id);

  struct Completion {
    UrbId id = 0;
    UrbStatus status = UrbStatus::kDone;
    std::vector<std::uint8_t> data;  // what an IN URB received
    std::size_t actual_length = 0;   // bytes moved
  };
  // The URB that completed first, if the host has seen one complete by now.
  // With `wait` the host waits for the next one first: the clock moves on
  // to it. nullopt when nothing is in flight either.
  std::optional<Completion> Reap(bool wait);
  bool urbs_in_flight() const;

  // The cable is pulled now; or as the n+1-th OUT URB from now on is
  // submitted (it is taken, then fails with the rest).
  void Unplug();
  void UnplugAfterOutUrbs(std::uint64_t n) { unplug_countdown_ = n; }
  bool unplugged() const { return unplugged_; }

  // The pins and the bit-bang engine.
  Ft232rPins& io() { return pins_; }
  std::uint8_t latency_ms() const { return latency_ms_; }
  struct ControlRecord {
    UsbSetup setup;
    std::uint64_t host_ns = 0;
  };
  const std::vector<ControlRecord>& control_requests() const { return control_requests_; }

  // Bulk URBs taken: OUT ones with steps in bit-bang mode, IN ones; IN
  // packets sent with the status bytes alone.
  std::uint64_t step_urbs() const { return step_urbs_; }
  std::uint64_t in_urbs() const { return in_urbs_; }
  std::uint64_t status_only_packets() const { return status_only_packets_; }

 private:
  struct Packet {
    std::vector<std::uint8_t> samples;
    std::uint64_t ready_ns = 0;
  };
  struct OutUrb {
    UrbId id = 0;
    std::vector<std::uint8_t> data;
    std::size_t entered = 0;
    std::uint64_t chip_start_ns = 0;
  };
  struct InUrb {
    UrbId id = 0;
    std::size_t length = 0;
    std::vector<std::uint8_t> data;
    std::uint64_t chip_start_ns = 0;
  };
  struct Step {
    std::uint8_t outputs = 0;
    std::uint64_t entered_ns = 0;
  };
  struct Done {
    std::uint64_t host_ns = 0;
    Completion completion;
  };
  enum class Event { kNone, kEnter, kStep, kTick, kDeliver };

  std::uint64_t Now() { return clock_.NowNs(); }
  // The chip's next event and when; kNone when it has none.
  Event NextEvent(std::uint64_t* t_ns) const;
  void RunEvent(Event event, std::uint64_t t_ns);
  // Runs the chip's events up to chip time `t_ns`.
  void RunUntil(std::uint64_t t_ns);
  void Enter(std::uint64_t t_ns);
  void RunStep(std::uint64_t t_ns);
  void MakePacket(std::uint64_t t_ns);
  void Deliver(std::uint64_t t_ns);
  void CompleteIn(InUrb& urb, UrbStatus status, std::uint64_t host_ns);
  void Complete(Completion completion, std::uint64_t host_ns);
  // A control request taking effect at the chip: its answer, or nullopt to
  // stall it.
  std::optional<std::vector<std::uint8_t>> Answer(const UsbSetup& setup, std::uint64_t t_ns);
  std::vector<std::uint8_t> StringDescriptor(int index) const;
  void Purge(bool rx, bool tx);

  Ft232rPins pins_;
  SimClock& clock_;
  Ft232rCosts costs_;
  std::uint64_t to_chip_ns_;
  std::uint64_t to_host_ns_;
  std::string serial_;
  bool unplugged_ = false;
  std::optional<std::uint64_t> unplug_countdown_;
  std::uint8_t latency_ms_ = 16;

  std::uint64_t chip_ns_ = 0;  // the chip's events are run up to here
  std::deque<OutUrb> outs_;
  std::deque<Step> fifo_;
  std::uint64_t last_entry_ns_ = 0;
  std::uint64_t uart_free_ns_ = 0;  // outside bit-bang: the UART is sending until then
  std::vector<std::uint8_t> current_;
  std::deque<Packet> ready_;
  std::size_t unsent_samples_ = 0;
  std::uint64_t timer_start_ns_ = 0;
  std::uint64_t last_sent_ns_ = 0;
  std::deque<InUrb> ins_;
  std::vector<Done> controls_;  // in flight: complete at their host time
  std::vector<Done> done_;      // complete, in the order the host sees them

  std::vector<ControlRecord> control_requests_;
  std::uint64_t step_urbs_ = 0;
  std::uint64_t in_urbs_ = 0;
  std::uint64_t status_only_packets_ = 0;
};

// The step rate an FT232R takes from a baud-rate request's value and index
// (its divisor of 3 MHz, with eighths).
std::uint32_t Ft232rRateOfDivisor(std::uint16_t value, std::uint16_t index);

}  // namespace orv::sim
