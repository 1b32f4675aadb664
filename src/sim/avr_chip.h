// The controller's AVR chip as its serial programming interface looks from
// the adapter's lines while the reset line holds it.
//
// Start: the interface starts when reset goes active again, with the clock
// low, after a short release (a reset pulse). Entering reset any other way
// (the port opening, a release long enough for the firmware to run) leaves
// the interface off: the chip then does not drive its data output.
//
// Bits: the chip samples its data input on the rising clock edge only and
// changes its data output on the falling edge, MSB first. An instruction is
// four bytes as the chip counts them; a chip out of step by n bits counts n
// bits fewer than the PC has sent, and every extra clock pulse moves its
// count on by one bit.
//
// Answers: only what a PC reads: the 0x53 echo during byte 3 of Programming
// Enable (AC 53 xx xx), and, once enabled, the data byte during byte 4 of the
// read instructions (signature 30 00 0n 00, calibration 38 00 0a 00, fuse
// high 58 08 00 00, fuse low 50 00 00 00, lock bits 58 00 00 00). Every other
// byte goes out as 0x00. A locked chip reads its signature as 00 01 02.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv::sim {

// Signatures of real parts: an 8 KiB and a 16 KiB flash part.
inline constexpr std::array<std::uint8_t, 3> kSignature8KiB{0x1E, 0x93, 0x07};
inline constexpr std::array<std::uint8_t, 3> kSignature16KiB{0x1E, 0x94, 0x03};

struct AvrModel {
  // false: an empty socket. The lines are still watched (log, counts) but
  // nothing answers.
  bool present = true;
  std::array<std::uint8_t, 3> signature = kSignature8KiB;
  std::uint8_t calibration = 0xA5;  // the factory byte of the RC oscillator
  std::uint8_t fuse_high = 0xD9;
  std::uint8_t fuse_low = 0x3F;
  std::uint8_t lock = 0xFF;  // the answer of Read Lock Bits
  // The lock bits hide the signature.
  bool locked = false;
  // Bits the chip's count is behind the PC's at a start (0..31).
  int out_of_step_bits = 0;
  // How many starts, from now on, are out of step; nullopt: every start.
  std::optional<int> out_of_step_starts;
};

// What the chip saw, in order.
struct AvrEvent {
  enum class Kind {
    kStart,  // value: the bits the chip is behind (0 = in step)
    kFrame,  // value: the four bytes as the chip framed them, byte 1 high
  };
  Kind kind = Kind::kStart;
  std::uint32_t value = 0;
  bool operator==(const AvrEvent&) const = default;
};

// A change of the reset line, with the other lines as they stood.
struct AvrResetEdge {
  bool active = false;
  std::uint64_t t_ns = 0;
  int clock = 0;
  int data_in = 0;
  bool operator==(const AvrResetEdge&) const = default;
};

// The lines at the chip.
struct AvrPins {
  bool reset_active = false;
  int clock = 0;
  int data_in = 0;  // the PC's data out
};

class AvrChip {
 public:
  // The longest release that still counts as a reset pulse.
  static constexpr std::uint64_t kResetPulseMaxNs = 10'000'000;

  explicit AvrChip(AvrModel model = {}) : model_(model) {}

  void OnPins(const AvrPins& pins, std::uint64_t t_ns);
  // The chip's data output (the PC's data in).
  int DataLine() const { return out_level_; }

  AvrModel& model() { return model_; }
  const std::vector<AvrEvent>& log() const { return log_; }
  const std::vector<AvrResetEdge>& reset_edges() const { return reset_edges_; }
  // Starts of the programming interface.
  int starts() const { return starts_; }
  // Programming Enable instructions (AC 53 00 00) seen on the lines while
  // reset was held, however the chip framed them.
  int enable_instructions() const { return enable_instructions_; }
  // Rising clock edges while the interface ran.
  std::uint64_t clock_edges() const { return clock_edges_; }
  bool programming_enabled() const { return enabled_; }
  void ClearLog() {
    log_.clear();
    reset_edges_.clear();
    starts_ = 0;
    enable_instructions_ = 0;
    clock_edges_ = 0;
  }

 private:
  void Start();
  void ShiftIn(int bit);
  void ShiftOut();
  std::uint8_t ByteFor(int slot) const;
  std::uint8_t ReadData() const;

  AvrModel model_;
  AvrPins pins_;
  std::optional<std::uint64_t> released_at_ns_;
  bool running_ = false;  // the programming interface listens
  bool enabled_ = false;  // a Programming Enable was framed in step
  int frame_bits_ = 0;    // bits of the current instruction, as counted
  std::uint32_t frame_ = 0;
  std::uint32_t line_bits_ = 0;  // the last 32 bits on the data input
  std::uint8_t out_byte_ = 0;
  int out_index_ = 8;
  int out_level_ = 0;

  std::vector<AvrEvent> log_;
  std::vector<AvrResetEdge> reset_edges_;
  int starts_ = 0;
  int enable_instructions_ = 0;
  std::uint64_t clock_edges_ = 0;
};

}  // namespace orv::sim
