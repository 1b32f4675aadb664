// Time for the emulated controller and, in tests, for the program too.
#pragma once

#include <cstdint>

#include "platform/tick_counter.h"

namespace orv::sim {

// The emulator's view of time, in nanoseconds.
class SimClock {
 public:
  virtual ~SimClock() = default;
  virtual std::uint64_t NowNs() = 0;
  // One access to the emulated adapter happened (costs time on a virtual
  // clock, nothing on the system clock).
  virtual void ChargePortAccess() = 0;
  // The emulated device is busy for `ns` (a USB transfer): the virtual
  // clock moves on, the system clock sleeps.
  virtual void Spend(std::uint64_t ns) = 0;
};

// A clock that advances only with what the program does: each port access
// and each tick read costs a fixed time, and a sleep moves it on to its end.
// Tests on it are exact, repeatable and take no real time waiting.
class VirtualClock final : public SimClock, public platform::TickCounter {
 public:
  struct Costs {
    std::uint64_t port_access_ns = 4000;  // one ioctl on a real serial port
    std::uint64_t tick_read_ns = 1000;
  };

  VirtualClock() = default;
  explicit VirtualClock(Costs costs) : costs_(costs) {}

  std::uint64_t NowNs() override { return now_ns_; }
  void ChargePortAccess() override {
    now_ns_ += costs_.port_access_ns;
    ++port_accesses_;
  }
  void Spend(std::uint64_t ns) override { now_ns_ += ns; }
  std::uint32_t NowMs() override;
  // Moves on to just before the tick read that sees `tick`.
  void SleepUntilTick(std::uint32_t tick) override;
  void SleepForNs(std::uint64_t ns) override { now_ns_ += ns; }

  void Advance(std::uint64_t ns) { now_ns_ += ns; }
  // Where the tick counter stands at time 0, to test its wrap-around.
  void SetTickOffset(std::uint32_t ms) { tick_offset_ms_ = ms; }
  void SetCosts(Costs costs) { costs_ = costs; }
  std::uint64_t port_accesses() const { return port_accesses_; }
  std::uint64_t tick_reads() const { return tick_reads_; }

 private:
  Costs costs_;
  std::uint64_t now_ns_ = 0;
  std::uint32_t tick_offset_ms_ = 0;
  std::uint64_t port_accesses_ = 0;
  std::uint64_t tick_reads_ = 0;
};

// Real time, for the emulator behind the window program and the benchmarks.
class SystemSimClock final : public SimClock {
 public:
  std::uint64_t NowNs() override;
  void ChargePortAccess() override {}
  void Spend(std::uint64_t ns) override;
};

}  // namespace orv::sim
