/*
 * Emulates a controller on the adapter's reset, clock and data lines. OnLines follows the reset
 * line to choose between held in reset, booting, setup mode and normal running, and shifts bytes
 * in and out on the clock edges. A complete byte goes to OnByte, which hands it to the boot loader
 * or decodes it as a cell command, and notes where the reply will come from. Latch fetches that
 * reply later, so it reflects the state at that time. Time passes only through the timestamps
 * given to the calls, and Advance applies what has fallen due.
 */
#include "sim/controller.h"

namespace orv::sim {
namespace {

constexpr std::uint8_t kHandshakeRequest = 0xFE;
constexpr std::uint8_t kReadCommand = 0x55;   // 'U'
constexpr std::uint8_t kWriteCommand = 0x56;  // 'V'

}  // namespace

Controller::Controller(ControllerModel model)
    : model_(std::move(model)), faults_(model_.faults), avr_(model_.avr) {
  mode_ = model_.setup_mode_at_start ? Mode::kSetup : Mode::kRunning;
  lines_.reset_released = true;
}

// Finishes a cell write or a boot whose time has come. It must run before cells or the mode are
// looked at, or they would show an outdated state.
void Controller::Advance(std::uint64_t t_ns) {
  if (write_ && t_ns >= write_->done_ns) {
    model_.cells[static_cast<std::size_t>(write_->address)] = write_->value;
    write_.reset();
  }
  if (mode_ == Mode::kBooting && t_ns >= boot_done_ns_) {
    mode_ = Mode::kSetup;
    decode_ = Decode::kIdle;
  }
}

// While a write is still running, this gives the old content of the cell.
std::uint8_t Controller::Cell(int address, std::uint64_t t_ns) {
  Advance(t_ns);
  return model_.cells[static_cast<std::size_t>(address & 0xFF)];
}

void Controller::OnLines(const PcLines& lines, std::uint64_t t_ns) {
  Advance(t_ns);
  const PcLines before = lines_;
  lines_ = lines;
  // The AVR sees every line change, released or not, because it recognises a reset pulse by the
  // length of the release.
  avr_.OnPins({!lines.reset_released, lines.clock, lines.data}, t_ns);

  if (!lines.reset_released) {
    // The clean-up is done once, on entering reset; further line changes during reset concern the
    // AVR alone.
    if (mode_ != Mode::kHeldInReset) {
      ++resets_;
      // A write in progress is completed at once, so a reset does not lose it.
      if (write_) Advance(write_->done_ns);
      mode_ = Mode::kHeldInReset;
      in_bits_ = 0;
      reply_pending_ = false;
      decode_ = Decode::kIdle;
      out_level_ = 0;
      shown_level_ = 0;
      boot_loader_.Reset();
    }
    return;
  }
  if (mode_ == Mode::kHeldInReset) {
    // The firmware looks at its data and clock pins when it starts: data
    // high and clock low ask for setup mode.
    if (lines.data == 1 && lines.clock == 0) {
      mode_ = Mode::kBooting;
      boot_done_ns_ = t_ns + model_.boot_time_ns;
      boot_loader_listens_ = true;
      command_timing_.OnBootStart(t_ns);
    } else {
      mode_ = Mode::kRunning;
    }
    in_bits_ = 0;
    // The call that releases reset is not examined for a clock edge, so bit counting starts with
    // the next one.
    return;
  }

  const bool rising = before.clock == 0 && lines.clock == 1;
  const bool falling = before.clock == 1 && lines.clock == 0;
  if (rising) command_timing_.OnRisingClock(t_ns);
  // Clocks during booting or normal running shift nothing, unless the echo fault is on.
  const bool shifting = mode_ == Mode::kSetup || faults_.echo_device;
  if (!shifting) return;

  if (rising) {
    // The latest moment to fetch the reply, for a PC that raises the clock again without another
    // line change while it is low.
    if (reply_pending_) Latch(t_ns);
    // The visible level changes on the rising edge only, while falling edges prepare the next bit
    // in out_level_.
    shown_level_ = out_level_;
    if (in_bits_ == 0) byte_started_ns_ = t_ns;
    in_shift_ = static_cast<std::uint8_t>((in_shift_ << 1) | (lines.data & 1));
    if (++in_bits_ == 8) {
      in_bits_ = 0;
      OnByte(in_shift_, t_ns);
      // A scripted reply replaces whatever OnByte chose, one per completed byte; the command
      // itself has still been carried out.
      if (!faults_.scripted_replies.empty()) {
        reply_ = ReplySource::Constant(faults_.scripted_replies.front());
        faults_.scripted_replies.pop_front();
      }
      reply_pending_ = true;
    }
  } else if (falling) {
    if (out_index_ < 8) {
      out_level_ = (out_shift_ >> (7 - out_index_)) & 1;
      ++out_index_;
    }
  } else if (lines.clock == 0 && reply_pending_) {
    Latch(t_ns);
  }
}

// The top bit is put out right away, so the falling edges continue from index 1.
void Controller::Latch(std::uint64_t t_ns) {
  out_shift_ = Reply(t_ns);
  out_level_ = (out_shift_ >> 7) & 1;
  out_index_ = 1;
  reply_pending_ = false;
}

// The order sets which source wins: a stuck line hides even the AVR's output, while silence
// affects only the firmware's.
int Controller::DataLine(std::uint64_t t_ns) {
  Advance(t_ns);
  if (faults_.data_stuck_at) return *faults_.data_stuck_at;
  if (mode_ == Mode::kHeldInReset) return avr_.DataLine();
  if (Silent()) return 1;
  return shown_level_;
}

bool Controller::Silent() const {
  // With a limit of 3, three bytes are processed, but the line already reads 1 once the third is
  // in, so its reply is not seen.
  return faults_.silent_after_bytes && bytes_total_ >= *faults_.silent_after_bytes;
}

void Controller::OnByte(std::uint8_t byte, std::uint64_t t_ns) {
  if (Silent()) {
    // Bytes lost to silence leave the decoder's position unreliable, so timing checks pause until
    // a byte finds it idle again.
    out_of_step_ = true;
    return;
  }
  ++bytes_total_;
  // A gap longer than the limit abandons a half-received command in both decoders; a gap of
  // exactly the limit does not.
  if (t_ns - last_byte_ns_ > model_.command_timeout_ns) {
    decode_ = Decode::kIdle;
    boot_loader_.Reset();
  }
  if (decode_ == Decode::kIdle) out_of_step_ = false;
  // Must come before last_byte_ns_ is updated and before decoding moves on: it needs the end of
  // the previous byte and the role this byte has now.
  if (!out_of_step_) command_timing_.OnByte(RoleOf(byte), byte_started_ns_, last_byte_ns_);
  last_byte_ns_ = t_ns;
  last_byte_ = byte;
  bytes_received_.push_back(byte);
  reply_ = ReplySource::Constant(0);
  if (faults_.echo_device) {
    reply_ = ReplySource::Constant(byte);
    return;
  }
  // The boot loader gets a byte only between firmware commands, so a cell value of 0x57 is still
  // stored as a value.
  if (boot_loader_listens_ && decode_ == Decode::kIdle && boot_loader_.Takes(byte)) {
    boot_loader_.OnByte(byte, t_ns);
    reply_ = ReplySource::OfBootLoader();
    return;
  }
  switch (decode_) {
    case Decode::kIdle:
      if (byte == kHandshakeRequest) {
        log_.push_back({DecodedCommand::Kind::kHandshake, 0, 0});
        const auto& wrong = faults_.wrong_handshake;
        reply_ = ReplySource::Constant(wrong && resets_ >= wrong->from_reset ? wrong->answer
                                                                             : kHandshakeAnswer);
      } else if (byte == kReadCommand) {
        decode_ = Decode::kReadAddress;
        reply_ = ReplySource::Constant(byte);
      } else if (byte == kWriteCommand) {
        decode_ = Decode::kWriteAddress;
        reply_ = ReplySource::Constant(byte);
      }
      break;
    case Decode::kReadAddress:
      address_ = byte;
      if (leak_pending_ && faults_.leaky_cell && faults_.leaky_cell->cell == byte) {
        // The running write must finish first, or it would later overwrite the leaked value. The
        // leak happens once, at the first read after a write to that cell.
        if (write_) Advance(write_->done_ns);
        model_.cells[byte] = faults_.leaky_cell->value;
        leak_pending_ = false;
      }
      log_.push_back({DecodedCommand::Kind::kRead, byte, Cell(byte, t_ns)});
      // Names the cell rather than its present value, so a write that ends before the reply is
      // fetched shows in the answer.
      reply_ = ReplySource::OfCell(byte);
      decode_ = Decode::kDone;
      collecting_write_ = false;
      break;
    case Decode::kWriteAddress:
      address_ = byte;
      reply_ = ReplySource::Constant(byte);
      decode_ = Decode::kWriteValue;
      break;
    case Decode::kWriteValue: {
      // Logs the value the PC sent, even when the fault below stores another.
      log_.push_back({DecodedCommand::Kind::kWrite, address_, byte});
      std::uint8_t stored = byte;
      if (faults_.failing_write_cell && *faults_.failing_write_cell == address_) {
        stored = static_cast<std::uint8_t>(byte + 1);
      }
      // There is room for one pending write, so an earlier one is completed before it is replaced.
      if (write_) Advance(write_->done_ns);
      write_ = PendingWrite{address_, stored, t_ns + model_.eeprom_write_ns};
      if (faults_.leaky_cell && faults_.leaky_cell->cell == address_) leak_pending_ = true;
      // If the cell held 7 and 9 is written, the answer is 7 when fetched before the write is done
      // and 9 afterwards.
      reply_ = ReplySource::OfCell(address_);
      decode_ = Decode::kDone;
      collecting_write_ = true;
      break;
    }
    case Decode::kDone:
      // The byte that collects the answer.
      decode_ = Decode::kIdle;
      break;
  }
}

// Reads the decoder's state before the byte changes it; boot-loader bytes, handshakes and read
// commands count as kOther.
CommandByte Controller::RoleOf(std::uint8_t byte) const {
  if (faults_.echo_device) return CommandByte::kOther;
  switch (decode_) {
    case Decode::kIdle:
      if (boot_loader_listens_ && boot_loader_.Takes(byte)) return CommandByte::kOther;
      return byte == kWriteCommand ? CommandByte::kWriteCommand : CommandByte::kOther;
    case Decode::kReadAddress:
      return CommandByte::kReadAddress;
    case Decode::kWriteAddress:
      return CommandByte::kWriteAddress;
    case Decode::kWriteValue:
      return CommandByte::kWriteValue;
    case Decode::kDone:
      return collecting_write_ ? CommandByte::kWriteCollect : CommandByte::kReadCollect;
  }
  return CommandByte::kOther;
}

std::uint8_t Controller::Reply(std::uint64_t t_ns) {
  if (reply_.from_boot_loader) return boot_loader_.Reply(t_ns);
  return reply_.from_cell ? Cell(reply_.value, t_ns) : static_cast<std::uint8_t>(reply_.value);
}

}  // namespace orv::sim
