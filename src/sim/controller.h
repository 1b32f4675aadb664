// The emulated controller: an AVR-based speed controller as it looks from
// the adapter's four lines.
//
// Bit level: the controller samples data-in on each rising clock edge and
// changes its data-out only while the clock is low, MSB first, as late as
// it may: its next bit shows at the rising clock, so a PC that samples while
// the clock is low reads the bit before. The reply to a byte goes out
// during the next exchange; it is taken ("latched") at the first line event
// with the clock low after the byte, so a reply that depends on time (an
// EEPROM write in progress) is seen as it stands then.
//
// Timing: the adapters in front of it judge its lines (sim/timing_judge.h),
// and it judges the waits between the bytes of a command and after a
// restart; every breach goes into timing().
//
// Firmware: after reset is released with data-in high and the clock low, the
// firmware boots and enters setup mode, where it answers the handshake and
// the cell read and write commands.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "sim/avr_chip.h"
#include "sim/boot_loader.h"
#include "sim/timing_judge.h"

namespace orv::sim {

// The handshake answer of a setup-mode firmware.
inline constexpr std::uint8_t kHandshakeAnswer = 0x4F;

inline constexpr int kCellCount = 256;

struct Faults {
  // The adapter's loop-back does not answer: DSR stays off.
  bool no_adapter = false;
  // No controller behind the adapter: data-in stuck at this level.
  std::optional<int> data_stuck_at;
  // The device echoes every byte it receives (a handshake gets 0xFE).
  bool echo_device = false;
  // Writes of this cell store a different value than the one sent.
  std::optional<int> failing_write_cell;
  // Replies to the next bytes taken, in this order, in place of what the
  // firmware would answer (the command decoder still runs).
  std::deque<std::uint8_t> scripted_replies;
  // Once it has received this many bytes in all, the controller stops
  // answering: it takes no byte and its data line stays high.
  std::optional<std::uint64_t> silent_after_bytes;
  // From its `from_reset`-th restart on, the handshake gets `answer`.
  struct WrongHandshake {
    int from_reset = 1;
    std::uint8_t answer = 0;
  };
  std::optional<WrongHandshake> wrong_handshake;
  // A cell that does not keep what is written: the write's own read-back
  // sees the new value, the next read command finds `value`.
  struct LeakyCell {
    int cell = 0;
    std::uint8_t value = 0;
  };
  std::optional<LeakyCell> leaky_cell;
};

struct ControllerModel {
  std::string name;
  std::array<std::uint8_t, kCellCount> cells{};  // erased EEPROM is 0xFF
  bool setup_mode_at_start = false;
  std::uint64_t boot_time_ns = 200'000'000;
  std::uint64_t eeprom_write_ns = 8'500'000;
  // Bytes more than this apart restart the command decoder.
  std::uint64_t command_timeout_ns = 100'000'000;
  // The chip's serial programming side while reset holds it.
  AvrModel avr;
  // What goes wrong from the start (a controller file's "faults").
  Faults faults;

  ControllerModel() { cells.fill(0xFF); }
};

// What the controller decoded, in order.
struct DecodedCommand {
  enum class Kind { kHandshake, kRead, kWrite };
  Kind kind = Kind::kHandshake;
  int cell = 0;
  int value = 0;
  bool operator==(const DecodedCommand&) const = default;
};

// Levels the PC drives. `reset_released` true lets the controller run.
struct PcLines {
  int data = 0;
  int clock = 0;
  bool reset_released = false;
};

class Controller {
 public:
  explicit Controller(ControllerModel model);

  // The PC changed a line (or touched the adapter) at time t.
  void OnLines(const PcLines& lines, std::uint64_t t_ns);
  // The PC reads the controller's data line at time t.
  int DataLine(std::uint64_t t_ns);

  ControllerModel& model() { return model_; }
  Faults& faults() { return faults_; }
  // Every time the PC gave the controller less time than it needs.
  TimingRecord& timing() { return timing_; }
  const TimingRecord& timing() const { return timing_; }
  const std::vector<DecodedCommand>& log() const { return log_; }
  // Every byte shifted in while the controller listened, in order.
  const std::vector<std::uint8_t>& bytes_received() const { return bytes_received_; }
  void ClearLog() {
    log_.clear();
    bytes_received_.clear();
  }
  // A cell as the firmware sees it now (a write in progress not yet).
  std::uint8_t Cell(int address, std::uint64_t t_ns);
  bool in_setup_mode() const { return mode_ == Mode::kSetup; }
  int resets() const { return resets_; }
  AvrChip& avr() { return avr_; }
  // Bytes received since the start, not cleared by ClearLog.
  std::uint64_t bytes_total() const { return bytes_total_; }
  BootLoader& boot_loader() { return boot_loader_; }
  // The boot loader listens after a restart into setup mode.
  bool boot_loader_listens() const { return boot_loader_listens_; }

 private:
  enum class Mode { kHeldInReset, kBooting, kSetup, kRunning };
  enum class Decode { kIdle, kReadAddress, kWriteAddress, kWriteValue, kDone };
  // What goes out during the next exchange: a constant, or a cell as it
  // stands when the reply is latched.
  struct ReplySource {
    bool from_cell = false;
    int value = 0;
    bool from_boot_loader = false;
    static ReplySource Constant(int v) { return {false, v}; }
    static ReplySource OfCell(int address) { return {true, address}; }
    static ReplySource OfBootLoader() { return {false, 0, true}; }
  };

  void Advance(std::uint64_t t_ns);
  void OnByte(std::uint8_t byte, std::uint64_t t_ns);
  std::uint8_t Reply(std::uint64_t t_ns);
  void Latch(std::uint64_t t_ns);
  bool Silent() const;
  // Where `byte` stands in its command, as the decoder stands now.
  CommandByte RoleOf(std::uint8_t byte) const;

  ControllerModel model_;
  Faults faults_;
  TimingRecord timing_;
  CommandTimingJudge command_timing_{timing_};
  std::vector<DecodedCommand> log_;
  std::vector<std::uint8_t> bytes_received_;
  AvrChip avr_;

  Mode mode_ = Mode::kRunning;
  std::uint64_t boot_done_ns_ = 0;
  PcLines lines_;
  int resets_ = 0;

  // Shift engine.
  std::uint8_t in_shift_ = 0;
  int in_bits_ = 0;
  std::uint8_t out_shift_ = 0;
  int out_index_ = 8;  // next bit of out_shift_ to put out; 8 = all out
  int out_level_ = 0;
  int shown_level_ = 0;  // on the data line: out_level_ as of the last rising clock
  std::uint64_t byte_started_ns_ = 0;  // the current byte's first rising clock
  ReplySource reply_;
  bool reply_pending_ = false;  // a byte was taken; its reply not latched yet

  // Command decoder.
  Decode decode_ = Decode::kIdle;
  std::uint64_t last_byte_ns_ = 0;
  std::uint8_t last_byte_ = 0;
  int address_ = 0;
  bool collecting_write_ = false;  // kDone ends a write, not a read
  // Bytes were lost to silence: the decoder may be out of step with the PC
  // until its next command starts, so gaps are not judged until then.
  bool out_of_step_ = false;
  bool leak_pending_ = false;  // the leaky cell was written since its last read

  // One EEPROM write in progress.
  struct PendingWrite {
    int address = 0;
    std::uint8_t value = 0;
    std::uint64_t done_ns = 0;
  };
  std::optional<PendingWrite> write_;

  BootLoader boot_loader_;
  bool boot_loader_listens_ = false;
  std::uint64_t bytes_total_ = 0;
};

}  // namespace orv::sim
