/*
 * Emulates a chip's serial programming interface from the levels on its reset, clock and data
 * lines. OnPins compares the new levels with the previous ones and turns them into a start, a bit
 * in or a bit out. ShiftIn gathers bits into 32-bit frames, and ShiftOut picks the next answer
 * byte from the part of the frame received so far. Both rely on the same bit count, so a chip that
 * starts out of step misreads instructions and answers in the wrong place too.
 */
#include "sim/avr_chip.h"

namespace orv::sim {
namespace {

constexpr int kFrameBits = 32;
constexpr std::uint32_t kProgrammingEnableWord = 0xAC530000;
constexpr std::uint32_t kProgrammingEnableHigh = 0xAC53;
constexpr std::uint8_t kEnableEcho = 0x53;

constexpr std::uint8_t kReadSignature = 0x30;
constexpr std::uint8_t kReadCalibration = 0x38;
constexpr std::uint8_t kReadFuseLow = 0x50;
constexpr std::uint8_t kReadLockOrFuseHigh = 0x58;
constexpr std::uint8_t kFuseHighSelect = 0x08;
constexpr std::uint8_t kLockSelect = 0x00;

// Output slots: the byte that goes out while the PC sends byte 3 or byte 4.
constexpr int kByte3Slot = 2;
constexpr int kByte4Slot = 3;

}  // namespace

void AvrChip::OnPins(const AvrPins& pins, std::uint64_t t_ns) {
  const AvrPins before = pins_;
  pins_ = pins;
  if (pins.reset_active != before.reset_active) {
    reset_edges_.push_back({pins.reset_active, t_ns, pins.clock, pins.data_in});
  }
  if (!pins.reset_active) {
    if (before.reset_active) released_at_ns_ = t_ns;
    running_ = false;
    enabled_ = false;
    out_level_ = 0;
    return;
  }
  if (!before.reset_active) {
    // Without an earlier release there is no pulse, so the first time reset goes active does not
    // start the interface. A release of exactly kResetPulseMaxNs still counts.
    const bool pulse = released_at_ns_ && t_ns - *released_at_ns_ <= kResetPulseMaxNs;
    released_at_ns_.reset();
    if (pulse && pins.clock == 0) Start();
    return;
  }
  const bool rising = before.clock == 0 && pins.clock == 1;
  const bool falling = before.clock == 1 && pins.clock == 0;
  if (rising) {
    // These bits are kept apart from frame_, so the enable instruction is counted even when the
    // interface is off or frames it wrongly.
    line_bits_ = (line_bits_ << 1) | static_cast<std::uint32_t>(pins.data_in & 1);
    if (line_bits_ == kProgrammingEnableWord) ++enable_instructions_;
    if (running_) ShiftIn(pins.data_in & 1);
  } else if (falling && running_) {
    ShiftOut();
  }
}

void AvrChip::Start() {
  ++starts_;
  int behind = 0;
  std::optional<int>& left = model_.out_of_step_starts;
  // A limited number of out-of-step starts is used up here, one per start; an offset that is a
  // multiple of 32 uses up none.
  if (model_.out_of_step_bits % kFrameBits != 0 && (!left || *left > 0)) {
    behind = model_.out_of_step_bits % kFrameBits;
    if (left) --*left;
  }
  running_ = true;
  enabled_ = false;
  // With 3 bits behind, the count begins at 29: the first frame closes after 3 bits, and later
  // ones stay shifted by that much.
  frame_bits_ = (kFrameBits - behind) % kFrameBits;
  frame_ = 0;
  out_byte_ = 0;
  // 8 means no bit is left to send, so the output stays low until a byte boundary loads a byte.
  out_index_ = 8;
  out_level_ = 0;
  log_.push_back({AvrEvent::Kind::kStart, static_cast<std::uint32_t>(behind)});
}

void AvrChip::ShiftIn(int bit) {
  ++clock_edges_;
  frame_ = (frame_ << 1) | static_cast<std::uint32_t>(bit);
  if (++frame_bits_ < kFrameBits) return;
  log_.push_back({AvrEvent::Kind::kFrame, frame_});
  // Set when the whole frame is in, so data can be read from the next instruction on. A later
  // frame does not clear it; a start or a release of reset does.
  if ((frame_ >> 16) == kProgrammingEnableHigh) enabled_ = true;
  frame_bits_ = 0;
  frame_ = 0;
}

void AvrChip::ShiftOut() {
  // A new byte slot begins after the last bit of the previous one; the byte
  // is chosen from what has come in so far.
  if (frame_bits_ % 8 == 0) {
    out_byte_ = model_.present ? ByteFor(frame_bits_ / 8) : 0;
    out_index_ = 0;
  }
  if (out_index_ < 8) {
    out_level_ = (out_byte_ >> (7 - out_index_)) & 1;
    ++out_index_;
  }
}

std::uint8_t AvrChip::ByteFor(int slot) const {
  // Two bytes are in at this point, so frame_ holds just those 16 bits and can be compared
  // directly.
  if (slot == kByte3Slot) return frame_ == kProgrammingEnableHigh ? kEnableEcho : 0;
  if (slot == kByte4Slot && enabled_) return ReadData();
  return 0;
}

std::uint8_t AvrChip::ReadData() const {
  // Three bytes have been received when this runs, which puts byte 1 at bits 16 to 23 rather than
  // at the top of the word.
  const auto byte1 = static_cast<std::uint8_t>(frame_ >> 16);
  const auto byte2 = static_cast<std::uint8_t>(frame_ >> 8);
  const auto byte3 = static_cast<std::uint8_t>(frame_);
  switch (byte1) {
    case kReadSignature: {
      const int n = byte3 & 0x03;
      if (model_.locked) return static_cast<std::uint8_t>(n);
      // The address has two bits but the signature three bytes, so address 3 must not index the
      // array.
      return n < 3 ? model_.signature[static_cast<std::size_t>(n)] : 0xFF;
    }
    case kReadCalibration:
      return model_.calibration;
    case kReadFuseLow:
      return byte2 == 0 ? model_.fuse_low : 0;
    case kReadLockOrFuseHigh:
      if (byte2 == kFuseHighSelect) return model_.fuse_high;
      if (byte2 == kLockSelect) return model_.lock;
      return 0;
    default:
      return 0;
  }
}

}  // namespace orv::sim
