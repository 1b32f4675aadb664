#include "link/ftdi_line_backend.h"

namespace orv::link {
namespace {

using Kind = LineStep::Kind;
using platform::kFtdiCts;
using platform::kFtdiDsr;
using platform::kFtdiDtr;
using platform::kFtdiRts;
using platform::kFtdiTxd;

constexpr std::uint8_t kLatencyTimerMs = 1;
constexpr std::uint8_t kAllInputs = 0x00;

}  // namespace

FtdiLineBackend::FtdiLineBackend(std::unique_ptr<platform::FtdiChip> chip, std::string device)
    : chip_(std::move(chip)), device_(std::move(device)) {}

FtdiLineBackend::~FtdiLineBackend() {
  if (!failed_) {
    try {
      Flush();
      pins_ = kBitBangIdle;
      Repeat(1);
      Send();
    } catch (const LineFailed&) {
      // Closing anyway: what the chip still takes is all it can do.
    }
  }
  // Destroying the chip leaves bit-bang mode and gives it back.
}

bool FtdiLineBackend::Start(std::string* error) {
  // The outputs show the chip's latch the moment bit-bang mode makes them
  // outputs, and the latch may hold anything (0 would release reset). So
  // the idle pattern goes into the latch first, with every pin an input
  // (pulled up: idle as well), and only then do the outputs take it. The
  // step rate counts steps only in bit-bang mode.
  const std::uint8_t idle = kBitBangIdle;
  std::uint8_t ignored = 0;
  const bool ok = chip_->Reset() && chip_->SetLatencyTimer(kLatencyTimerMs) &&
                  chip_->EnterSyncBitBang(kAllInputs) && chip_->SetStepRate(kBitBangStepRate) &&
                  chip_->Transfer({&idle, 1}, {&ignored, 1}) &&
                  chip_->EnterSyncBitBang(kBitBangOutputs);
  if (!ok) *error = chip_->ErrorText();
  return ok;
}

void FtdiLineBackend::SetPin(std::uint8_t pin, bool low) {
  pins_ = static_cast<std::uint8_t>(low ? (pins_ & ~pin) : (pins_ | pin));
  Repeat(1);
}

void FtdiLineBackend::Repeat(int count) {
  queued_.insert(queued_.end(), count, pins_);
}

void FtdiLineBackend::Run(std::span<const LineStep> steps, std::vector<int>& samples) {
  bool sampled = false;
  for (const LineStep& step : steps) {
    switch (step.kind) {
      case Kind::kDataOut:
        SetPin(kFtdiDtr, step.value != 0);
        break;
      case Kind::kClock:
        SetPin(kFtdiRts, step.value != 0);
        break;
      case Kind::kReset:
        SetPin(kFtdiTxd, step.value != 0);
        break;
      case Kind::kHold:
        Repeat((step.value == 0 ? 1 : step.value) * kStepsPerDelayUnit);
        break;
      case Kind::kSample:
        // The sample of the next step is read before that step's write:
        // the lines as every earlier step left them.
        wanted_.push_back(queued_.size());
        sampled = true;
        break;
    }
  }
  if (!sampled) return;
  Send();
  for (std::uint8_t pins : sample_pins_) samples.push_back((pins & kFtdiCts) == 0 ? 1 : 0);
}

void FtdiLineBackend::Flush() {
  if (!queued_.empty()) Send();
}

void FtdiLineBackend::Poll() {
  wanted_.push_back(queued_.size());
  Send();
}

int FtdiLineBackend::ReadLoopBack() {
  Poll();
  return (last_sample_ & kFtdiDsr) == 0 ? 1 : 0;
}

void FtdiLineBackend::Send() {
  // A wanted sample needs a step after it; whole IN packets need no wait
  // for the latency timer. Both only lengthen the last hold.
  if (!wanted_.empty() && wanted_.back() == queued_.size()) Repeat(1);
  const std::size_t partial = queued_.size() % kBitBangPacketSamples;
  if (partial != 0) Repeat(static_cast<int>(kBitBangPacketSamples - partial));
  read_.resize(queued_.size());
  sample_pins_.clear();
  const bool ok = !failed_ && chip_->Transfer(queued_, read_);
  queued_.clear();
  if (!ok) {
    wanted_.clear();
    failed_ = true;
    throw LineFailed{device_ + ": a USB transfer failed: " + chip_->ErrorText() +
                     ". Check the cable; the next command opens the port anew."};
  }
  for (std::size_t index : wanted_) {
    last_sample_ = read_[index];
    sample_pins_.push_back(last_sample_);
  }
  wanted_.clear();
}

}  // namespace orv::link
