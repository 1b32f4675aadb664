// The emulator's judge of the link's timing: what a real controller needs
// of the lines, checked on every change the PC makes, and the record of
// every time the PC gave it less.
//
// A bit cycle gives the controller, in delay units of kJudgedUnitNs (the
// shortest unit a native port ever gives): data out stable for
// `setup_units` before each rising clock and, if it changes while the clock
// is high, for `data_hold_units` after it; the clock high for `high_units`
// and low for `low_units`. The emulator keeps its own copy of these figures
// on purpose: it must not trust the link's.
//
// The waits the controller is given are judged where it sees them: a wait
// of N ms on the tick counter lasts more than N - 1 ms, so a gap made of
// waits must be at least the sum of (N - 1) ms (MinimumGapNs).
//
// Judging is for the virtual clock: on real time an emulated port answers
// far faster than any real one, and its gaps say nothing about a real port.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv::sim {

// Five polls at the delay calibration's boundary rate (37000 polls in
// 50 ms), rounded up.
inline constexpr std::uint64_t kJudgedUnitNs = (5ull * 50'000'000ull + 36'999ull) / 37'000ull;

// The shortest gap a run of tick-counter waits of `waits_ms` ms each makes
// (a wait of 0 ms counts nothing).
std::uint64_t MinimumGapNs(std::span<const std::uint32_t> waits_ms);

// One time the PC gave the controller less than it needs.
struct TimingBreach {
  std::uint64_t t_ns = 0;
  std::string what;  // "data out changed 2.7 us before the rising clock; it needs 13.5 us"
  bool operator==(const TimingBreach&) const = default;
};

// Every breach of one controller's timing, from every adapter in front of
// it. Keeps the first kKept of them and counts the rest.
class TimingRecord {
 public:
  static constexpr std::size_t kKept = 16;

  // Off: nothing is recorded (an emulator on real time).
  void SetJudging(bool on) { judging_ = on; }
  bool judging() const { return judging_; }

  // Records a breach at `t_ns`: `what` fell `given_ns` short of `needed_ns`.
  void Breach(std::uint64_t t_ns, const std::string& what, std::uint64_t given_ns,
              std::uint64_t needed_ns);

  const std::vector<TimingBreach>& breaches() const { return breaches_; }
  std::uint64_t count() const { return count_; }
  bool kept() const { return count_ == 0; }
  void Clear() {
    breaches_.clear();
    count_ = 0;
  }
  // "3 breaches of the controller's timing; the first at 1.234567 s: ...".
  std::string Summary() const;

 private:
  bool judging_ = true;
  std::vector<TimingBreach> breaches_;
  std::uint64_t count_ = 0;
};

// The holds one adapter's bit cycle gives the controller, in delay units.
struct BitTiming {
  int setup_units = 0;      // data out stable before a rising clock
  int data_hold_units = 0;  // data out unchanged that long after it
  int high_units = 0;       // clock high
  int low_units = 0;        // clock low
};
// The serial adapter holds every step of a bit two units; the parallel
// adapter one, and it samples right before the falling clock.
inline constexpr BitTiming kSerialBitTiming{2, 2, 4, 4};
inline constexpr BitTiming kParallelBitTiming{1, 1, 1, 2};

// The waits around the parallel adapter's data lines: after they become
// outputs (the control register's direction bit cleared) the lines are
// left alone for 10 ms.
inline constexpr std::uint32_t kOutputsSettleMs = 10;

// Watches the data-out and clock lines one adapter drives.
class LineTimingJudge {
 public:
  LineTimingJudge(BitTiming timing, TimingRecord& record) : timing_(timing), record_(record) {}

  // The lines as the controller sees them from `t_ns` on.
  void OnLines(int data, int clock, std::uint64_t t_ns);
  // The parallel port's data lines became outputs at `t_ns`.
  void OnOutputsEnabled(std::uint64_t t_ns) { outputs_enabled_ns_ = t_ns; }
  // The port opened or closed: it drops the lines and holds the controller
  // in reset, which ends any bit cycle. The next lines are taken as they
  // come.
  void Forget() { seen_ = false; }

 private:
  void Need(const char* what, std::uint64_t since_ns, int units, std::uint64_t t_ns);

  BitTiming timing_;
  TimingRecord& record_;
  bool seen_ = false;
  int data_ = 0;
  int clock_ = 0;
  std::uint64_t data_changed_ns_ = 0;
  std::uint64_t clock_changed_ns_ = 0;
  std::optional<std::uint64_t> outputs_enabled_ns_;
};

// Where a byte stands in a setup-mode command, for the gap before it.
enum class CommandByte {
  kOther,  // a command's first byte (but 'V'), a boot-loader byte
  kReadAddress,
  kReadCollect,
  kWriteCommand,
  kWriteAddress,
  kWriteValue,
  kWriteCollect,
};

// Watches the waits the setup-mode firmware is given: between the bytes of
// a command (from the last rising clock of one byte to the first of the
// next), and after a restart into setup mode before the first clock.
class CommandTimingJudge {
 public:
  explicit CommandTimingJudge(TimingRecord& record) : record_(record) {}

  // The controller was released into setup mode at `t_ns`.
  void OnBootStart(std::uint64_t t_ns) { boot_started_ns_ = t_ns; }
  // A rising clock at `t_ns`, in any mode.
  void OnRisingClock(std::uint64_t t_ns);
  // A byte of `role` whose first rising clock came at `first_ns`, after a
  // byte whose last came at `previous_last_ns`.
  void OnByte(CommandByte role, std::uint64_t first_ns, std::uint64_t previous_last_ns);

 private:
  TimingRecord& record_;
  std::optional<std::uint64_t> boot_started_ns_;
};

}  // namespace orv::sim
