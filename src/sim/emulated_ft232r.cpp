/*
 * Emulates the USB side of the cable on the simulated clock. The handle given out by Open checks
 * that the cable is still in and that the mode and arguments fit, then passes the call to the
 * chip, which charges its time and drives the pins. A transfer works out a time for each step and
 * each returned packet first, and moves the clock once at its end. The latency timer's phase
 * carries over from one transfer to the next.
 */
#include "sim/emulated_ft232r.h"

#include <algorithm>

namespace orv::sim {
namespace {

constexpr std::uint16_t kFt232rProductId = 0x6001;
constexpr std::uint64_t kNsPerMs = 1'000'000;

// What every call of a handle says once the cable is pulled.
constexpr const char* kGone = "the device is gone (unplugged)";

}  // namespace

// The program's hold on the chip.
class Ft232rHandle final : public platform::FtdiChip {
 public:
  explicit Ft232rHandle(EmulatedFt232r& chip) : chip_(chip) {}
  // The handle keeps only a reference, so the chip must outlive it. Destroying the handle is what
  // lets the next Open succeed.
  ~Ft232rHandle() override { chip_.Closed(); }

  bool Reset() override {
    if (chip_.unplugged_) return Fail(kGone);
    chip_.Reset();
    return true;
  }
  bool SetLatencyTimer(std::uint8_t ms) override {
    if (chip_.unplugged_) return Fail(kGone);
    // Transfer divides by the latency, so zero must not reach it.
    if (ms == 0) return Fail("latency timer out of range");
    chip_.SetLatency(ms);
    return true;
  }
  bool EnterSyncBitBang(std::uint8_t output_mask) override {
    if (chip_.unplugged_) return Fail(kGone);
    chip_.SetMode(true, output_mask);
    return true;
  }
  bool SetStepRate(std::uint32_t steps_per_second) override {
    if (chip_.unplugged_) return Fail(kGone);
    if (steps_per_second == 0) return Fail("step rate out of range");
    if (!chip_.pins_.in_bit_bang()) return Fail("a step rate needs bit-bang mode");
    // A rate above the chip's top is lowered to it, not refused.
    chip_.SetStepRate(std::min(steps_per_second, kFt232rTopStepRate));
    return true;
  }
  bool Transfer(std::span<const std::uint8_t> steps, std::span<std::uint8_t> samples) override {
    if (steps.size() != samples.size()) return Fail("steps and samples differ in number");
    // The test reads the count before lowering it: with 2 set, two transfers pass and the third
    // finds 0 and pulls the cable. A call refused for unequal sizes does not count, but an empty
    // one does.
    if (chip_.unplug_countdown_ && (*chip_.unplug_countdown_)-- == 0) {
      chip_.unplug_countdown_.reset();
      chip_.unplugged_ = true;
    }
    if (chip_.unplugged_) return Fail(kGone);
    if (!chip_.pins_.in_bit_bang()) return Fail("the chip is not in bit-bang mode");
    // An empty transfer succeeds without costing a round trip or any time.
    if (!steps.empty()) chip_.Transfer(steps.data(), samples.data(), steps.size());
    return true;
  }
  bool LeaveBitBang() override {
    if (chip_.unplugged_) return Fail(kGone);
    chip_.SetMode(false, 0);
    return true;
  }
  std::string ErrorText() const override { return error_; }

 private:
  // Returns false so that callers can fail in one statement. The text stays until the next
  // failure; a success does not clear it.
  bool Fail(std::string text) {
    error_ = std::move(text);
    return false;
  }

  EmulatedFt232r& chip_;
  std::string error_;
};

EmulatedFt232r::EmulatedFt232r(Controller& controller, SimClock& clock, Ft232rCosts costs,
                               std::string serial)
    : pins_(controller), clock_(clock), costs_(costs), serial_(std::move(serial)) {}

std::unique_ptr<platform::FtdiChip> EmulatedFt232r::Open(const platform::FtdiSelector& selector,
                                                         std::string* error) {
  const bool named = selector.vendor_id == platform::kFtdiVendorId &&
                     (selector.product_id == 0 || selector.product_id == kFt232rProductId) &&
                     (selector.serial.empty() || selector.serial == serial_) &&
                     selector.com_port == 0;
  // A pulled cable gives the same message as a selector that does not match.
  if (!named || unplugged_) {
    *error = "no FTDI device " + platform::FtdiSelectorText(selector) + " found";
    return nullptr;
  }
  if (open_) {
    *error =
        "cannot open the FTDI device " + platform::FtdiSelectorText(selector) + ": it is in use";
    return nullptr;
  }
  open_ = true;
  pins_.ClearLatch();
  return std::make_unique<Ft232rHandle>(*this);
}

void EmulatedFt232r::Closed() {
  // Closing leaves bit-bang mode; the serial driver takes the chip back.
  pins_.ForgetLines();
  // SetMode charges a round trip, so closing takes simulated time, except once the cable is
  // pulled.
  if (!unplugged_) SetMode(false, 0);
  open_ = false;
}

// For the control requests. Transfer counts its own round trip, since it puts half before its
// steps and half after its last packet.
void EmulatedFt232r::RoundTrip() {
  ++round_trips_;
  clock_.Spend(costs_.round_trip_ns);
}

// Costs time only: mode, pins and latency stay as they are.
void EmulatedFt232r::Reset() {
  RoundTrip();
}

void EmulatedFt232r::SetLatency(std::uint8_t ms) {
  RoundTrip();
  latency_ms_ = ms;
}

void EmulatedFt232r::SetStepRate(std::uint32_t rate) {
  RoundTrip();
  pins_.SetStepRate(rate);
}

void EmulatedFt232r::SetMode(bool bit_bang, std::uint8_t mask) {
  RoundTrip();
  // The clock is read after the round trip, so the pins change at the end of the request.
  pins_.SetMode(bit_bang, mask, clock_.NowNs());
}

// During the loop clock_ stays at the start, and the pins are given each step's computed time t
// instead.
void EmulatedFt232r::Transfer(const std::uint8_t* steps, std::uint8_t* samples, std::size_t count) {
  ++round_trips_;
  ++transfers_;
  const std::uint64_t start = clock_.NowNs();
  const std::uint64_t at_chip = start + costs_.round_trip_ns / 2;
  std::vector<std::uint64_t> step_ns(count);
  std::uint64_t out_arrival = at_chip;  // of the OUT packet holding the next step
  std::size_t sent = 0;                 // samples gone back in IN packets
  std::uint64_t last_in_ns = latency_phase_ns_;
  // Sends the oldest full packet, which leaves once its last sample exists and the packet before
  // it is through. The caller must make sure that all its samples already have their step_ns.
  auto send_packet = [&]() {
    const std::uint64_t ready = step_ns[sent + kFt232rInPacketData - 1];
    last_in_ns = std::max(ready, last_in_ns + costs_.in_packet_ns);
    sent += kFt232rInPacketData;
  };
  for (std::size_t k = 0; k < count; ++k) {
    if (k % kFt232rOutPacket == 0 && k > 0) {
      out_arrival += costs_.out_packet_ns;
      // A packet enters the TX FIFO only when it has room for all of it.
      if (k + kFt232rOutPacket > kFt232rTxFifo) {
        // With 64-byte packets and a 128-byte FIFO, the packet starting at step 128 has to wait
        // until step 63 has gone out.
        out_arrival = std::max(out_arrival, step_ns[k + kFt232rOutPacket - kFt232rTxFifo - 1]);
      }
    }
    std::uint64_t t = pins_.NextStepNs(std::max(out_arrival, at_chip));
    // A full RX FIFO stops the chip until a packet has gone.
    if (k - sent == kFt232rRxFifo) {
      send_packet();
      t = std::max(t, last_in_ns);
    }
    samples[k] = pins_.Step(steps[k], t);
    step_ns[k] = t;
    // Packets that could have left by now are sent at once, so the FIFO level is right for the
    // next step.
    while (k + 1 - sent >= kFt232rInPacketData && std::max(step_ns[sent + kFt232rInPacketData - 1],
                                                           last_in_ns + costs_.in_packet_ns) <= t) {
      send_packet();
    }
  }
  while (count - sent >= kFt232rInPacketData) send_packet();
  if (sent < count) {
    // The rest waits for the latency timer, which restarts with each packet.
    const std::uint64_t latency_ns = latency_ms_ * kNsPerMs;
    const std::uint64_t last = step_ns[count - 1];
    // Rounds up to the tick at or after the last sample: with 16 ms latency and a last step 20 ms
    // after the last packet, 2 ticks, so 32 ms. A sample already there by then waits one tick. A
    // count that fills its packets exactly skips this wait.
    const std::uint64_t ticks =
        last > last_in_ns ? (last - last_in_ns + latency_ns - 1) / latency_ns : 1;
    last_in_ns += std::max<std::uint64_t>(ticks, 1) * latency_ns;
  }
  latency_phase_ns_ = last_in_ns;
  // Subtracting the first half, instead of adding another half, keeps an odd nanosecond from being
  // lost.
  const std::uint64_t done = last_in_ns + costs_.round_trip_ns - costs_.round_trip_ns / 2;
  const std::uint64_t now = clock_.NowNs();
  if (done > now) clock_.Spend(done - now);
}

}  // namespace orv::sim
