// How a USB-serial cable's timing strays from its fixed costs, and the
// driver's copy of the chip's status reports that a modem status read sees.
//
// A CH34x or PL2303 chip reports its modem status over its interrupt
// endpoint; the driver keeps a copy of the last report that arrived, and a
// status read (TIOCMGET) answers from that copy. Reports arrive in order:
// one that is late holds back the ones after it. Some line calls take far
// longer than the rest (a hub, a busy host). Everything random is drawn
// from generators seeded by `seed`, so a run repeats exactly.
#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace orv::sim {

struct CableTiming {
  // The chip captures its status every this long; 0: after every access of
  // the adapter (an ideal report stream).
  std::uint64_t report_period_ns = 0;
  // Each report arrives up to this much later than its fixed delay.
  std::uint64_t report_jitter_ns = 0;
  // This share of reports (0..1) arrives late_report_ns later still.
  double late_report_share = 0;
  std::uint64_t late_report_ns = 0;
  // This share of the calls that are USB transfers takes slow_call_ns longer.
  double slow_call_share = 0;
  std::uint64_t slow_call_ns = 0;
  std::uint64_t seed = 1;

  bool operator==(const CableTiming&) const = default;
};

// The status reports of one open port.
class StatusReports {
 public:
  // Starts over: no report has been captured yet; `seed` for the jitter.
  void Reset(std::uint64_t seed);
  // The live status became `status` at `t_ns` (after an access).
  void Live(std::uint64_t t_ns, std::uint32_t status);
  // The driver's copy at `now_ns`: the newest report that has arrived, each
  // `delay_ns` after its capture plus what `timing` adds. With a delay of 0
  // the live status itself.
  std::uint32_t Copy(std::uint64_t now_ns, std::uint64_t delay_ns, const CableTiming& timing);

 private:
  struct Entry {
    std::uint64_t t_ns = 0;
    std::uint32_t status = 0;
  };
  // The live status as it stood at `t_ns`; drops what is older.
  std::uint32_t LiveAt(std::uint64_t t_ns);
  std::uint32_t PeriodicCopy(std::uint64_t now_ns, std::uint64_t delay_ns,
                             const CableTiming& timing);

  std::deque<Entry> live_;     // the live status after each access, oldest first
  std::deque<Entry> pending_;  // captured, not arrived yet: t_ns is the arrival
  std::uint64_t next_capture_ns_ = 0;
  std::uint64_t last_arrival_ns_ = 0;
  std::uint32_t copy_ = 0;
  std::mt19937_64 random_;
};

// The extra time of the calls that are USB transfers.
class SlowCalls {
 public:
  void Reset(std::uint64_t seed) { random_.seed(seed); }
  // What one transfer takes beyond its fixed cost.
  std::uint64_t Extra(const CableTiming& timing);

 private:
  std::mt19937_64 random_;
};

}  // namespace orv::sim
