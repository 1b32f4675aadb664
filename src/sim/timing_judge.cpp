/*
 * Checks line changes and command bytes, stamped in nanoseconds, against the least time the
 * controller needs, and turns each shortfall into a sentence in a TimingRecord. Both judges keep
 * the time of an earlier event, subtract it from the new one and report through a reference, so
 * several judges can share one record. Stamps must not run backwards, because the gaps are
 * unsigned and a negative one would wrap to a huge value.
 */
#include "sim/timing_judge.h"

#include <array>
#include <cstdio>

namespace orv::sim {
namespace {

constexpr std::uint64_t kNsPerMs = 1'000'000;

// "13.5 us", "9.000 ms".
std::string Duration(std::uint64_t ns) {
  // The unit is chosen before rounding, so 999,999 ns reads "1000.0 us" and 1,000,000 ns reads
  // "1.000 ms".
  char text[32];
  if (ns < kNsPerMs) {
    std::snprintf(text, sizeof text, "%.1f us", static_cast<double>(ns) / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(ns) / 1e6);
  }
  return text;
}

// The waits before each byte of a command, in ms.
struct CommandGap {
  CommandByte role;
  const char* what;
  std::array<std::uint32_t, 2> waits_ms;
};
// MinimumGapNs takes 1 ms off each nonzero wait: {5, 5} needs 8 ms, {5, 20} needs 23 ms and {5, 0}
// needs 4 ms. A role with no row, such as kOther, is not judged.
const CommandGap kCommandGaps[] = {
    {CommandByte::kReadAddress, "a read command's address came after", {5, 5}},
    {CommandByte::kReadCollect, "a read command's last byte came after", {5, 0}},
    {CommandByte::kWriteCommand, "a write command came after", {5, 0}},
    {CommandByte::kWriteAddress, "a write command's address came after", {5, 0}},
    {CommandByte::kWriteValue, "a write command's value came after", {5, 0}},
    {CommandByte::kWriteCollect, "a write command's last byte came after", {5, 20}},
};

// After a restart into setup mode the firmware has this long to start.
constexpr std::array<std::uint32_t, 1> kBootWaitMs{500};
constexpr std::array<std::uint32_t, 1> kOutputsSettle{kOutputsSettleMs};

}  // namespace

std::uint64_t MinimumGapNs(std::span<const std::uint32_t> waits_ms) {
  std::uint64_t ns = 0;
  for (const std::uint32_t ms : waits_ms) {
    // Without the test, a wait of 0 would wrap the unsigned ms - 1 to 4,294,967,295.
    if (ms > 0) ns += (ms - 1) * kNsPerMs;
  }
  return ns;
}

void TimingRecord::Breach(std::uint64_t t_ns, const std::string& what, std::uint64_t given_ns,
                          std::uint64_t needed_ns) {
  if (!judging_) return;
  // Counted before the kKept limit is tested, so the count goes on after the list is full.
  ++count_;
  if (breaches_.size() < kKept) {
    breaches_.push_back(
        {t_ns, what + " " + Duration(given_ns) + "; it needs " + Duration(needed_ns)});
  }
}

std::string TimingRecord::Summary() const {
  // A nonzero count means breaches_ has a front: the first breach is kept, and Clear resets both
  // together.
  if (count_ == 0) return {};
  char at[32];
  std::snprintf(at, sizeof at, "%.6f s", static_cast<double>(breaches_.front().t_ns) / 1e9);
  return std::to_string(count_) + (count_ == 1 ? " breach" : " breaches") +
         " of the controller's timing; the first at " + at + ": " + breaches_.front().what;
}

void CommandTimingJudge::OnRisingClock(std::uint64_t t_ns) {
  if (!boot_started_ns_) return;
  const std::uint64_t needed = MinimumGapNs(kBootWaitMs);
  const std::uint64_t given = t_ns - *boot_started_ns_;
  if (given < needed)
    record_.Breach(t_ns, "the firmware was clocked after its restart", given, needed);
  // Only the first rising clock after a restart is judged, against 499 ms; later ones return at
  // the top.
  boot_started_ns_.reset();
}

void CommandTimingJudge::OnByte(CommandByte role, std::uint64_t first_ns,
                                std::uint64_t previous_last_ns) {
  for (const CommandGap& gap : kCommandGaps) {
    if (gap.role != role) continue;
    const std::uint64_t needed = MinimumGapNs(gap.waits_ms);
    const std::uint64_t given = first_ns - previous_last_ns;
    if (given < needed) record_.Breach(first_ns, gap.what, given, needed);
  }
}

void LineTimingJudge::Need(const char* what, std::uint64_t since_ns, int units,
                           std::uint64_t t_ns) {
  const std::uint64_t needed = static_cast<std::uint64_t>(units) * kJudgedUnitNs;
  const std::uint64_t given = t_ns - since_ns;
  if (given < needed) record_.Breach(t_ns, what, given, needed);
}

void LineTimingJudge::OnLines(int data, int clock, std::uint64_t t_ns) {
  if (outputs_enabled_ns_) {
    const std::uint64_t needed = MinimumGapNs(kOutputsSettle);
    const std::uint64_t given = t_ns - *outputs_enabled_ns_;
    if (given < needed) {
      record_.Breach(t_ns, "the data lines were driven after they became outputs", given, needed);
    }
    // One settling check per enabling, made by the next OnLines call even if neither level
    // changes.
    outputs_enabled_ns_.reset();
  }
  // The first levels are a baseline, not an edge; holds are measured from this moment.
  if (!seen_) {
    seen_ = true;
    data_ = data;
    clock_ = clock;
    data_changed_ns_ = clock_changed_ns_ = t_ns;
    return;
  }
  const bool data_changes = data != data_;
  const bool clock_changes = clock != clock_;
  if (clock_changes && clock == 1) {
    // The controller reads data out on this edge.
    if (data_changes) {
      // Both lines moved in one call, so the setup time given is zero.
      record_.Breach(t_ns, "data out changed with the rising clock", 0,
                     static_cast<std::uint64_t>(timing_.setup_units) * kJudgedUnitNs);
    } else {
      Need("data out was stable before the rising clock for", data_changed_ns_, timing_.setup_units,
           t_ns);
    }
    // clock_changed_ns_ still holds the previous clock change here. The serial timing's 4 units
    // are 4 * 6757 = 27,028 ns.
    Need("the clock was low for", clock_changed_ns_, timing_.low_units, t_ns);
  } else if (clock_changes) {
    Need("the clock was high for", clock_changed_ns_, timing_.high_units, t_ns);
  }
  if (data_changes && !clock_changes && clock_ == 1) {
    Need("data out changed after the rising clock by", clock_changed_ns_, timing_.data_hold_units,
         t_ns);
  }
  // The stamps and levels move on only after the checks, which need the old ones.
  if (data_changes) data_changed_ns_ = t_ns;
  if (clock_changes) clock_changed_ns_ = t_ns;
  data_ = data;
  clock_ = clock;
}

}  // namespace orv::sim
