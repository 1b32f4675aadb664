// The line backend for FTDI cables in synchronous bit-bang mode.
//
// The cable's UART pins become the adapter's lines (levels inverted by its
// RS-232 transceiver): TXD low = break = reset released, RTS# low = clock
// high, DTR# low = data out 1; CTS# low = data in 1, DSR# low = loop-back
// on. Steps are queued as pin bytes and go out in one USB write when a run
// holds a sample, at Flush, Poll and ReadLoopBack; the samples come back in
// the same transfer, one step behind.
//
// A transfer that fails (the cable pulled, any USB error) throws
// LineFailed naming `device` and the chip's reason; the backend makes no
// more transfers after it.
//
// Timing: the chip runs at its top step rate, the only rate with a regular
// step period on the FT232R, and a hold of N units is N x kStepsPerDelayUnit
// repeats of the pins, so a unit is never shorter than kMinDelayUnitNs. A
// line change is a step of its own: data out never changes in the step
// that raises the clock. Each transfer is padded with repeats of its last
// step to whole IN packets, so the chip never waits for its latency timer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "link/line_backend.h"
#include "platform/ftdi_chip.h"

namespace orv::link {

inline constexpr std::uint32_t kBitBangStepRate = 3'000'000;
inline constexpr std::uint64_t kBitBangStepNs = 1'000'000'000ull / kBitBangStepRate;  // 333
// Steps of one delay unit: the least whole number of steps that lasts
// kMinDelayUnitNs (6757 ns -> 21 steps, 6.99 us). Rounding the step down to
// 333 ns errs on the long side.
inline constexpr int kStepsPerDelayUnit =
    static_cast<int>((kMinDelayUnitNs + kBitBangStepNs - 1) / kBitBangStepNs);
static_assert(kStepsPerDelayUnit * 1'000'000'000ull / kBitBangStepRate >= kMinDelayUnitNs);

// Samples come back in IN packets of this many bytes.
inline constexpr std::size_t kBitBangPacketSamples = 62;
inline constexpr std::uint8_t kBitBangOutputs =
    platform::kFtdiTxd | platform::kFtdiRts | platform::kFtdiDtr;
// The lines idle: reset active, clock low, data out 0 (every output high),
// as a serial port the program does not hold leaves them.
inline constexpr std::uint8_t kBitBangIdle = kBitBangOutputs;

class FtdiLineBackend final : public LineBackend {
 public:
  // `device` names the cable in failure reasons ("COM1 (FTDI cable)").
  FtdiLineBackend(std::unique_ptr<platform::FtdiChip> chip, std::string device);
  // Idles the lines, leaves bit-bang mode and gives the chip back to the
  // kernel's serial driver (after a failed transfer only the last two, as
  // far as the chip still answers).
  ~FtdiLineBackend() override;

  // Puts the chip into bit-bang mode with the lines idle, without a glitch
  // on reset. false with the reason in `*error`.
  bool Start(std::string* error);

  void Run(std::span<const LineStep> steps, std::vector<int>& samples) override;
  void Flush() override;
  void Poll() override;
  int ReadLoopBack() override;

 private:
  void SetPin(std::uint8_t pin, bool low);
  void Repeat(int count);
  // Sends the queued steps; fills sample_pins_ for the wanted indexes.
  void Send();

  std::unique_ptr<platform::FtdiChip> chip_;
  std::string device_;
  bool failed_ = false;
  std::uint8_t pins_ = kBitBangIdle;
  std::vector<std::uint8_t> queued_;
  std::vector<std::size_t> wanted_;  // steps whose sample a run asked for
  std::vector<std::uint8_t> read_;
  std::vector<std::uint8_t> sample_pins_;  // the wanted samples of the last Send
  std::uint8_t last_sample_ = kBitBangIdle | platform::kFtdiCts | platform::kFtdiDsr;
};

}  // namespace orv::link
