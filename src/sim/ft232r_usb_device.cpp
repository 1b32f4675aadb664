/*
 * Simulates the cable at the USB level as a sequence of timed events. OUT URBs enter the transmit
 * FIFO packet by packet, each FIFO byte becomes one step of pins_ in bit-bang mode, the samples
 * gather into packets, and those fill the IN URBs. Completions wait in done_ until Reap hands them
 * over in the order of their host time. Submitting a bulk URB only queues it; control requests,
 * Discard and Reap run the chip, with NextEvent choosing what is due. The chip's own time,
 * chip_ns_, never goes back, and half a round trip lies between it and the host's clock each way.
 */
#include "sim/ft232r_usb_device.h"

#include <algorithm>
#include <array>

namespace orv::sim {
namespace {

constexpr std::uint64_t kNsPerMs = 1'000'000;
constexpr std::uint64_t kNsPerS = 1'000'000'000;
constexpr std::uint64_t kNever = UINT64_MAX;
// The step rate at divisor 1, and the highest rate a divisor can give.
constexpr std::uint32_t kBaseClock = 3'000'000;
constexpr int kBitsPerCharacter = 10;  // start, 8 data, stop

// Setup packets: direction, type and recipient, then the requests.
constexpr std::uint8_t kStandardIn = 0x80;
constexpr std::uint8_t kVendorOut = 0x40;
constexpr std::uint8_t kVendorIn = 0xC0;
constexpr std::uint8_t kGetStatus = 0x00;
constexpr std::uint8_t kGetDescriptor = 0x06;
constexpr std::uint8_t kGetConfiguration = 0x08;
constexpr std::uint8_t kDeviceDescriptor = 1;
constexpr std::uint8_t kConfigurationDescriptor = 2;
constexpr std::uint8_t kStringDescriptor = 3;

// The FTDI vendor requests.
constexpr std::uint8_t kSioReset = 0x00;
constexpr std::uint8_t kSioSetModemCtrl = 0x01;
constexpr std::uint8_t kSioSetFlowCtrl = 0x02;
constexpr std::uint8_t kSioSetBaudRate = 0x03;
constexpr std::uint8_t kSioSetData = 0x04;
constexpr std::uint8_t kSioPollModemStatus = 0x05;
constexpr std::uint8_t kSioSetEventChar = 0x06;
constexpr std::uint8_t kSioSetErrorChar = 0x07;
constexpr std::uint8_t kSioSetLatencyTimer = 0x09;
constexpr std::uint8_t kSioGetLatencyTimer = 0x0A;
constexpr std::uint8_t kSioSetBitMode = 0x0B;
constexpr std::uint8_t kSioReadPins = 0x0C;
constexpr std::uint16_t kPurgeBoth = 0;
constexpr std::uint16_t kPurgeRx = 1;
constexpr std::uint16_t kPurgeTx = 2;
constexpr std::uint8_t kBitModeReset = 0x00;
constexpr std::uint8_t kBitModeSyncBitBang = 0x04;

// The two status bytes each IN packet begins with: the modem status (its
// low nibble always 1) and the line status (transmitter empty).
constexpr std::uint8_t kModemStatus = 0x01;
constexpr std::uint8_t kLineStatus = 0x60;
constexpr std::size_t kStatusBytes = 2;

// 0403:6001, bcdDevice 6.00 (an FT232R), strings 1 to 3, one configuration
// of one vendor interface with a bulk IN and a bulk OUT endpoint of 64.
constexpr std::array<std::uint8_t, 18> kDeviceDescriptorBytes = {
    0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x08, 0x03,
    0x04, 0x01, 0x60, 0x00, 0x06, 0x01, 0x02, 0x03, 0x01};
// clang-format off
constexpr std::array<std::uint8_t, 32> kConfigurationBytes = {
    0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0xA0, 0x2D,                // configuration
    0x09, 0x04, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0x02,                // interface
    0x07, 0x05, Ft232rUsbDevice::kInEndpoint, 0x02, 0x40, 0x00, 0x00,    // bulk IN
    0x07, 0x05, Ft232rUsbDevice::kOutEndpoint, 0x02, 0x40, 0x00, 0x00};  // bulk OUT
// clang-format on
constexpr std::uint16_t kEnglish = 0x0409;
constexpr const char* kManufacturer = "FTDI";
constexpr const char* kProduct = "FT232R USB UART";

// The eighths of a divisor by the three bits of its fraction code.
constexpr std::array<std::uint32_t, 8> kEighthsOfCode = {0, 4, 2, 1, 3, 5, 6, 7};

}  // namespace

// Works in eighths to keep the fraction exact. Value 0x4138 with index 0 has whole part 312 and
// code 1 (4 eighths), so 2500 eighths, and 24,000,000 / 2500 gives 9600. The largest divisor still
// gives 183, so the result is never 0 and can be divided by in Ft232rPins::NextStepNs.
std::uint32_t Ft232rRateOfDivisor(std::uint16_t value, std::uint16_t index) {
  const std::uint32_t whole = value & 0x3FFFu;
  const std::uint32_t code = (value >> 14) | ((index & 1u) << 2);
  std::uint32_t eighths = whole * 8 + kEighthsOfCode[code];
  // Divisors 0 and 1 stand for 1 and 1.5.
  if (eighths == 0) eighths = 8;
  // A zero divisor was raised to 8 eighths just above, so only `whole` still tells it (3,000,000)
  // from divisor 1 (12 eighths, 2,000,000).
  if (eighths == 8) eighths = whole == 0 ? 8 : 12;
  // A whole part of 0 with a fraction gives fewer than 8 eighths; 4 would make 6,000,000, and the
  // cap brings that back to the base clock.
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{kBaseClock} * 8 / eighths, kBaseClock));
}

// The way back takes what the halving leaves over, so an odd round trip of 5 ns splits into 2 and
// 3 and keeps its sum.
Ft232rUsbDevice::Ft232rUsbDevice(Controller& controller, SimClock& clock, Ft232rCosts costs,
                                 std::string serial)
    : pins_(controller),
      clock_(clock),
      costs_(costs),
      to_chip_ns_(costs.round_trip_ns / 2),
      to_host_ns_(costs.round_trip_ns - costs.round_trip_ns / 2),
      serial_(std::move(serial)) {}

std::vector<std::uint8_t> Ft232rUsbDevice::Descriptors() const {
  std::vector<std::uint8_t> bytes(kDeviceDescriptorBytes.begin(), kDeviceDescriptorBytes.end());
  bytes.insert(bytes.end(), kConfigurationBytes.begin(), kConfigurationBytes.end());
  return bytes;
}

// Index 0 is the list of languages, and every index other than 0 to 2 gives the serial number;
// Answer lets none above 3 through. Each character becomes two bytes, low byte first, so "FTDI"
// makes a descriptor of 10 bytes. The length is a single byte, which limits a text to 126
// characters.
std::vector<std::uint8_t> Ft232rUsbDevice::StringDescriptor(int index) const {
  if (index == 0) return {4, kStringDescriptor, kEnglish & 0xFF, kEnglish >> 8};
  const std::string text = index == 1 ? kManufacturer : index == 2 ? kProduct : serial_;
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(2 + 2 * text.size()),
                                     kStringDescriptor};
  for (char c : text) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), 0});
  return bytes;
}

// Counts completions not reaped yet as in flight, since the host still has to collect them.
bool Ft232rUsbDevice::urbs_in_flight() const {
  return !outs_.empty() || !ins_.empty() || !controls_.empty() || !done_.empty();
}

// The request takes effect during this call, but its completion is held back for a full round
// trip. A refused request is submitted all the same: kDone comes back here, and the stall arrives
// with the completion.
UrbStatus Ft232rUsbDevice::SubmitControl(UrbId id, const UsbSetup& setup,
                                         std::span<const std::uint8_t> out_data) {
  if (unplugged_) return UrbStatus::kNoDevice;
  const std::uint64_t now = Now();
  control_requests_.push_back({setup, now});
  // Its effect at the chip, in order with what the chip does until then.
  const std::uint64_t at_chip = now + to_chip_ns_;
  // Steps and packets due before the request reaches the chip must run first, or a purge or mode
  // change would hit bytes that were already gone by then.
  RunUntil(at_chip);
  static_cast<void>(out_data);
  Completion completion;
  completion.id = id;
  if (std::optional<std::vector<std::uint8_t>> answer = Answer(setup, at_chip)) {
    // The host gets no more than it asked for: 8 bytes of the 18-byte device descriptor when
    // length is 8.
    if (answer->size() > setup.length) answer->resize(setup.length);
    completion.actual_length = (setup.request_type & 0x80) != 0 ? answer->size() : setup.length;
    completion.data = std::move(*answer);
  } else {
    completion.status = UrbStatus::kStall;
  }
  controls_.push_back({at_chip + to_host_ns_, std::move(completion)});
  return UrbStatus::kDone;
}

UrbStatus Ft232rUsbDevice::SubmitBulk(UrbId id, std::uint8_t endpoint,
                                      std::span<const std::uint8_t> out_data,
                                      std::size_t in_length) {
  if (unplugged_) return UrbStatus::kNoDevice;
  const std::uint64_t at_chip = Now() + to_chip_ns_;
  if (endpoint == kOutEndpoint) {
    if (pins_.in_bit_bang() && !out_data.empty()) ++step_urbs_;
    outs_.push_back({id, {out_data.begin(), out_data.end()}, 0, at_chip});
    // A countdown of 2 lets two more OUT URBs pass and pulls the cable on the third. That one is
    // already queued, so it returns kDone here and completes with kShutdown.
    if (unplug_countdown_ && (*unplug_countdown_)-- == 0) {
      unplug_countdown_.reset();
      Unplug();
    }
    return UrbStatus::kDone;
  }
  if (endpoint == kInEndpoint) {
    ++in_urbs_;
    ins_.push_back({id, in_length, {}, at_chip});
    return UrbStatus::kDone;
  }
  return UrbStatus::kInvalid;
}

// The chip first runs until the discard can reach it, so the URB may finish on the way. It is then
// in no queue any more, the result is kInvalid, and Reap delivers its normal completion.
UrbStatus Ft232rUsbDevice::Discard(UrbId id) {
  RunUntil(Now() + to_chip_ns_);
  const std::uint64_t now = Now();
  for (auto it = outs_.begin(); it != outs_.end(); ++it) {
    if (it->id != id) continue;
    // Reports the bytes that had entered the FIFO; those stay there and are still stepped.
    Completion completion{id, UrbStatus::kCancelled, {}, it->entered};
    outs_.erase(it);
    Complete(std::move(completion), now);
    return UrbStatus::kDone;
  }
  for (auto it = ins_.begin(); it != ins_.end(); ++it) {
    if (it->id != id) continue;
    CompleteIn(*it, UrbStatus::kCancelled, now);
    ins_.erase(it);
    return UrbStatus::kDone;
  }
  for (auto it = controls_.begin(); it != controls_.end(); ++it) {
    if (it->completion.id != id) continue;
    // Only the completion is cancelled; the chip acted on the request when it was submitted.
    Completion completion{id, UrbStatus::kCancelled, {}, 0};
    controls_.erase(it);
    Complete(std::move(completion), now);
    return UrbStatus::kDone;
  }
  return UrbStatus::kInvalid;
}

// Every queued URB completes with kShutdown at once, OUT URBs with the bytes already entered and
// IN URBs with the data collected so far. done_ is kept, so Reap still hands out these and earlier
// completions.
void Ft232rUsbDevice::Unplug() {
  unplugged_ = true;
  pins_.ForgetLines();
  const std::uint64_t now = Now();
  for (OutUrb& urb : outs_) Complete({urb.id, UrbStatus::kShutdown, {}, urb.entered}, now);
  for (InUrb& urb : ins_) CompleteIn(urb, UrbStatus::kShutdown, now);
  for (Done& control : controls_)
    Complete({control.completion.id, UrbStatus::kShutdown, {}, 0}, now);
  outs_.clear();
  ins_.clear();
  controls_.clear();
  fifo_.clear();
  ready_.clear();
  current_.clear();
  unsent_samples_ = 0;
}

std::optional<Ft232rUsbDevice::Completion> Ft232rUsbDevice::Reap(bool wait) {
  const std::uint64_t now = Now();
  // An event at chip time t is known to the host at t + to_host_ns_, so the chip runs only as far
  // as the host can have heard of by now.
  if (now >= to_host_ns_) RunUntil(now - to_host_ns_);
  // Control requests complete by the host's clock alone.
  auto seen = [](const Done& a, const Done& b) { return a.host_ns < b.host_ns; };
  for (auto it = controls_.begin(); it != controls_.end();) {
    // When waiting, requests not yet due move over too, so that their time can end the wait.
    if (it->host_ns <= now || wait) {
      done_.push_back(std::move(*it));
      it = controls_.erase(it);
    } else {
      ++it;
    }
  }
  // Completions are queued in chip order, not host order; the stable sort keeps those with equal
  // times in the order they were queued.
  std::stable_sort(done_.begin(), done_.end(), seen);
  if (wait && (done_.empty() || done_.front().host_ns > now)) {
    // The host waits: the chip runs on until the first completion the host
    // can see, and the clock with it.
    std::uint64_t first = done_.empty() ? kNever : done_.front().host_ns;
    std::uint64_t t = 0;
    // Stops before events the host would learn of only at or after `first`: it wakes then, and
    // what it submits next may still come before them. With nothing pending the events run out,
    // `first` stays kNever and the clock does not move.
    for (Event event = NextEvent(&t); event != Event::kNone && t + to_host_ns_ < first;
         event = NextEvent(&t)) {
      RunEvent(event, t);
      std::stable_sort(done_.begin(), done_.end(), seen);
      if (!done_.empty()) first = std::min(first, done_.front().host_ns);
    }
    if (first != kNever && first > now) clock_.Spend(first - now);
  }
  // Now() is read again because the wait may have moved the clock.
  if (done_.empty() || done_.front().host_ns > Now()) return std::nullopt;
  Completion completion = std::move(done_.front().completion);
  done_.erase(done_.begin());
  return completion;
}

void Ft232rUsbDevice::Complete(Completion completion, std::uint64_t host_ns) {
  done_.push_back({host_ns, std::move(completion)});
}

void Ft232rUsbDevice::CompleteIn(InUrb& urb, UrbStatus status, std::uint64_t host_ns) {
  // Taken before the move, which may leave the buffer empty. The caller must drop the URB
  // afterwards.
  const std::size_t length = urb.data.size();
  Complete({urb.id, status, std::move(urb.data), length}, host_ns);
}

// Returns the earliest event without running it; kNone means nothing can happen until the host
// submits something. No time lies before chip_ns_. On a tie the event considered first wins:
// entry, then step, then tick or delivery.
Ft232rUsbDevice::Event Ft232rUsbDevice::NextEvent(std::uint64_t* t_ns) const {
  Event event = Event::kNone;
  std::uint64_t best = kNever;
  auto consider = [&](Event candidate, std::uint64_t t) {
    if (t < best) {
      best = t;
      event = candidate;
    }
  };
  if (!outs_.empty()) {
    const OutUrb& urb = outs_.front();
    const std::size_t size = std::min(kFt232rOutPacket, urb.data.size() - urb.entered);
    // A packet enters whole or not at all: with 65 bytes in the FIFO, a packet of 64 waits for one
    // more step. An empty URB has size 0 and always fits. Enter computes the same size and relies
    // on this check.
    if (fifo_.size() + size <= kFt232rTxFifo) {
      consider(Event::kEnter,
               std::max({urb.chip_start_ns, last_entry_ns_ + costs_.out_packet_ns, chip_ns_}));
    }
  }
  if (!fifo_.empty()) {
    if (!pins_.in_bit_bang()) {
      consider(Event::kStep, std::max({fifo_.front().entered_ns, uart_free_ns_, chip_ns_}));
    } else if (unsent_samples_ < kFt232rRxFifo) {
      consider(Event::kStep, pins_.NextStepNs(std::max(fifo_.front().entered_ns, chip_ns_)));
    }
  }
  // The latency timer makes a packet only while none is waiting, so without IN URBs status-only
  // packets do not pile up.
  if (ready_.empty()) {
    consider(Event::kTick, std::max(timer_start_ns_ + latency_ms_ * kNsPerMs, chip_ns_));
  } else if (!ins_.empty()) {
    consider(Event::kDeliver, std::max({ready_.front().ready_ns, ins_.front().chip_start_ns,
                                        last_sent_ns_ + costs_.in_packet_ns, chip_ns_}));
  }
  *t_ns = best;
  return event;
}

void Ft232rUsbDevice::RunUntil(std::uint64_t t_ns) {
  std::uint64_t t = 0;
  for (Event event = NextEvent(&t); event != Event::kNone && t <= t_ns; event = NextEvent(&t)) {
    RunEvent(event, t);
  }
  // Even with nothing due the chip's time moves up to t_ns, so later events cannot be placed
  // before it.
  chip_ns_ = std::max(chip_ns_, t_ns);
}

void Ft232rUsbDevice::RunEvent(Event event, std::uint64_t t_ns) {
  chip_ns_ = t_ns;
  switch (event) {
    case Event::kEnter:
      Enter(t_ns);
      break;
    case Event::kStep:
      RunStep(t_ns);
      break;
    case Event::kTick:
      MakePacket(t_ns);
      break;
    case Event::kDeliver:
      Deliver(t_ns);
      break;
    case Event::kNone:
      break;
  }
}

void Ft232rUsbDevice::Enter(std::uint64_t t_ns) {
  OutUrb& urb = outs_.front();
  const std::size_t size = std::min(kFt232rOutPacket, urb.data.size() - urb.entered);
  for (std::size_t k = 0; k < size; ++k) {
    fifo_.push_back({urb.data[urb.entered + k], t_ns});
  }
  urb.entered += size;
  last_entry_ns_ = t_ns;
  // The URB completes when its last byte is in the FIFO, not when that byte is stepped. A URB of
  // 100 bytes enters as 64 and 36 and completes with the second packet.
  if (urb.entered == urb.data.size()) {
    Complete({urb.id, UrbStatus::kDone, {}, urb.data.size()}, t_ns + to_host_ns_);
    outs_.pop_front();
  }
}

void Ft232rUsbDevice::RunStep(std::uint64_t t_ns) {
  // The mode at this moment decides, not the one in force when the byte entered, so bytes left
  // over from bit-bang mode go out as characters. At 3,000,000 baud a character keeps the UART
  // busy for 3333 ns.
  const Step step = fifo_.front();
  fifo_.pop_front();
  if (!pins_.in_bit_bang()) {
    // A serial character: it keeps the UART busy and reaches no one.
    uart_free_ns_ =
        t_ns + kBitsPerCharacter * kNsPerS / std::max<std::uint32_t>(pins_.step_rate(), 1);
    return;
  }
  current_.push_back(pins_.Step(step.outputs, t_ns));
  ++unsent_samples_;
  // A full packet goes out at once; fewer than 62 samples wait for the latency timer.
  if (current_.size() == kFt232rInPacketData) MakePacket(t_ns);
}

// Closes the current packet, empty or not, and restarts the latency timer. An empty one carries
// only the two status bytes.
void Ft232rUsbDevice::MakePacket(std::uint64_t t_ns) {
  if (current_.empty()) ++status_only_packets_;
  ready_.push_back({std::move(current_), t_ns});
  current_.clear();
  timer_start_ns_ = t_ns;
}

void Ft232rUsbDevice::Deliver(std::uint64_t t_ns) {
  Packet packet = std::move(ready_.front());
  ready_.pop_front();
  InUrb& urb = ins_.front();
  last_sent_ns_ = t_ns;
  timer_start_ns_ = std::max(timer_start_ns_, t_ns);
  // Frees room for further steps, even if the packet is lost to the overflow below.
  unsent_samples_ -= packet.samples.size();
  const std::size_t bytes = kStatusBytes + packet.samples.size();
  if (urb.data.size() + bytes > urb.length) {
    // More than the URB has room for: the host controller calls it babble.
    CompleteIn(urb, UrbStatus::kOverflow, t_ns + to_host_ns_);
    ins_.pop_front();
    return;
  }
  urb.data.insert(urb.data.end(), {kModemStatus, kLineStatus});
  urb.data.insert(urb.data.end(), packet.samples.begin(), packet.samples.end());
  // A short packet ends the URB, as does a full buffer; otherwise the URB stays at the front and
  // collects more. Every packet brings its own two status bytes, so a URB filled by several
  // packets has them in between the samples.
  if (bytes < kMaxPacket || urb.data.size() == urb.length) {
    CompleteIn(urb, UrbStatus::kDone, t_ns + to_host_ns_);
    ins_.pop_front();
  }
}

void Ft232rUsbDevice::Purge(bool rx, bool tx) {
  if (rx) {
    ready_.clear();
    current_.clear();
    // Has to follow the cleared packets, or the lost samples would count against the receive FIFO
    // for good and hold up the steps.
    unsent_samples_ = 0;
  }
  // Drops only what has entered; the rest of a queued OUT URB still enters afterwards.
  if (tx) fifo_.clear();
}

// Carries out a request at chip time t_ns. An empty vector acknowledges it, while nullopt makes
// SubmitControl stall it.
std::optional<std::vector<std::uint8_t>> Ft232rUsbDevice::Answer(const UsbSetup& setup,
                                                                 std::uint64_t t_ns) {
  using Bytes = std::vector<std::uint8_t>;
  if (setup.request_type == kStandardIn) {
    const int type = setup.value >> 8;
    const int index = setup.value & 0xFF;
    if (setup.request == kGetDescriptor && type == kDeviceDescriptor) {
      return Bytes(kDeviceDescriptorBytes.begin(), kDeviceDescriptorBytes.end());
    }
    if (setup.request == kGetDescriptor && type == kConfigurationDescriptor) {
      return Bytes(kConfigurationBytes.begin(), kConfigurationBytes.end());
    }
    if (setup.request == kGetDescriptor && type == kStringDescriptor && index <= 3) {
      return StringDescriptor(index);
    }
    if (setup.request == kGetStatus) return Bytes{0, 0};
    if (setup.request == kGetConfiguration) return Bytes{1};
    return std::nullopt;
  }
  if (setup.request_type == kVendorIn) {
    switch (setup.request) {
      case kSioPollModemStatus:
        return Bytes{kModemStatus, kLineStatus};
      case kSioGetLatencyTimer:
        // The braces make one byte holding the value, not a vector of that many bytes.
        return Bytes{latency_ms_};
      case kSioReadPins:
        return Bytes{pins_.ReadPins(t_ns)};
      default:
        return std::nullopt;
    }
  }
  if (setup.request_type != kVendorOut) return std::nullopt;
  switch (setup.request) {
    case kSioReset:
      // Any other value is acknowledged and purges nothing. Mode, mask, step rate and latency stay
      // as they are in each case.
      Purge(setup.value == kPurgeBoth || setup.value == kPurgeRx,
            setup.value == kPurgeBoth || setup.value == kPurgeTx);
      return Bytes{};
    // Acknowledged without any effect on the pins or the timing.
    case kSioSetModemCtrl:
    case kSioSetFlowCtrl:
    case kSioSetData:
    case kSioSetEventChar:
    case kSioSetErrorChar:
      return Bytes{};
    case kSioSetBaudRate:
      pins_.SetStepRate(Ft232rRateOfDivisor(setup.value, setup.index));
      return Bytes{};
    case kSioSetLatencyTimer:
      // The timer is kept in one byte, and 0 is refused, so 1 to 255 ms remain.
      if (setup.value == 0 || setup.value > 255) return std::nullopt;
      latency_ms_ = static_cast<std::uint8_t>(setup.value);
      return Bytes{};
    case kSioSetBitMode: {
      const int mode = setup.value >> 8;
      const auto mask = static_cast<std::uint8_t>(setup.value & 0xFF);
      // The cable knows the UART and synchronous bit-bang, nothing else.
      if (mode != kBitModeReset && mode != kBitModeSyncBitBang) return std::nullopt;
      // Bytes still in the FIFO are kept and run under the new mode; a host that does not want
      // that purges first.
      pins_.SetMode(mode == kBitModeSyncBitBang, mask, t_ns);
      return Bytes{};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace orv::sim
