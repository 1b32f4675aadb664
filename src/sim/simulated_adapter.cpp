/*
 * Turns the user's adapter word into a SimulatedAdapter, or into a one-line reason why not. The
 * word is cut at its first comma: what stands before it is the cable with an optional :MS, matched
 * against a table that also says which suffixes the cable takes, and what follows is read part by
 * part into the timing. The adapter is returned only after every part has passed, so a bad one
 * never leaves the caller a half-set adapter. Stray times typed in milliseconds are kept in
 * nanoseconds; the call time stays in milliseconds.
 */
#include "sim/simulated_adapter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orv::sim {
namespace {

using Kind = SimulatedAdapter::Kind;

struct AdapterWord {
  std::string_view word;
  Kind kind;
  bool takes_ms;      // ":MS" may follow
  bool takes_timing;  // ",KEY=VALUE" may follow
};

// kExpected below repeats these words and their :MS for the error text, so a change here needs one
// there.
constexpr std::array kAdapterWords{
    AdapterWord{"native", Kind::kNative, false, false},
    AdapterWord{"usb-serial", Kind::kUsbSerial, true, true},
    AdapterWord{"cp2102", Kind::kCp2102, true, true},
    AdapterWord{"ch34x-fake-break", Kind::kFakeBreakCh34x, true, true},
    AdapterWord{"ft232r", Kind::kFt232r, true, false},
};
constexpr std::string_view kExpected =
    "native, usb-serial[:MS], cp2102[:MS], ch34x-fake-break[:MS] or ft232r[:MS]";
// Beyond this a command would outlast any controller's patience anyway.
constexpr std::uint32_t kMaxCallMs = 1000;
// Longer strays than these are no cable any more.
constexpr double kMaxStrayMs = 10'000;
constexpr double kNsPerMs = 1e6;

// Whether `text` is a plain decimal number: [-]DIGITS[.DIGITS][e[+-]DIGITS],
// with a digit before or after the point.
bool PlainDecimal(std::string_view text) {
  std::size_t at = 0;
  auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - from;
  };
  if (at < text.size() && text[at] == '-') ++at;
  // Digits on both sides of the point are summed, so that 5. and .5 pass while a lone point fails.
  std::size_t mantissa = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  return at == text.size();
}

// (Not std::from_chars: some standard libraries have it for integers only.)
std::optional<double> Number(std::string_view text) {
  // strtod alone would also take inf, nan, hex and leading blanks.
  if (!PlainDecimal(text)) return std::nullopt;
  const std::string copy(text);
  const double value = std::strtod(copy.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> Milliseconds(std::string_view text) {
  const std::optional<double> ms = Number(text);
  if (!ms || *ms < 0 || *ms > kMaxStrayMs) return std::nullopt;
  // Fractions survive down to the nanosecond: 0.5 gives 500,000. The upper bound also keeps the
  // rounded product far inside 64 bits.
  return static_cast<std::uint64_t>(std::llround(*ms * kNsPerMs));
}

// "PERCENT/MS": a share of the events and how much later each is.
bool ShareAndTime(std::string_view text, double* share, std::uint64_t* ns) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  const std::optional<double> percent = Number(text.substr(0, slash));
  const std::optional<std::uint64_t> time = Milliseconds(text.substr(slash + 1));
  // Both outputs are written only once both halves are good. For 0.1/20 they become 0.001 and
  // 20,000,000 ns.
  if (!percent || *percent < 0 || *percent > 100 || !time) return false;
  *share = *percent / 100;
  *ns = *time;
  return true;
}

// One "KEY=VALUE" of a tty cable's timing; false for anything else.
bool TimingPart(std::string_view part, CableTiming* timing) {
  const std::size_t equals = part.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view key = part.substr(0, equals);
  const std::string_view value = part.substr(equals + 1);
  if (key == "report" || key == "jitter") {
    const std::optional<std::uint64_t> ns = Milliseconds(value);
    // A report period of zero is refused, while a zero jitter is allowed.
    if (!ns || (key == "report" && *ns == 0)) return false;
    (key == "report" ? timing->report_period_ns : timing->report_jitter_ns) = *ns;
    return true;
  }
  if (key == "late")
    return ShareAndTime(value, &timing->late_report_share, &timing->late_report_ns);
  if (key == "slow") return ShareAndTime(value, &timing->slow_call_share, &timing->slow_call_ns);
  if (key == "seed") {
    const auto [end, parsed] =
        std::from_chars(value.data(), value.data() + value.size(), timing->seed);
    // The number must use up the whole value: 12x parses as 12 but stops short and is refused.
    return parsed == std::errc() && end == value.data() + value.size();
  }
  return false;
}

}  // namespace

std::optional<SimulatedAdapter> ParseSimulatedAdapter(std::string_view word, std::string* error) {
  const std::size_t comma = word.find(',');
  const std::string_view cable = word.substr(0, comma);
  const std::size_t colon = cable.find(':');
  const std::string_view name = cable.substr(0, colon);
  const AdapterWord* row = nullptr;
  for (const AdapterWord& candidate : kAdapterWords) {
    if (candidate.word == name && (colon == std::string_view::npos || candidate.takes_ms) &&
        (comma == std::string_view::npos || candidate.takes_timing)) {
      row = &candidate;
    }
  }
  if (row == nullptr) {
    *error = "expected " + std::string(kExpected) + ", got \"" + std::string(word) + "\"";
    return std::nullopt;
  }
  SimulatedAdapter adapter{row->kind};
  if (colon != std::string_view::npos) {
    const std::string_view ms = cable.substr(colon + 1);
    // An unsigned parse takes no minus sign, and an empty MS fails too; without a colon call_ms
    // keeps its default of 1.
    const auto [end, parsed] = std::from_chars(ms.data(), ms.data() + ms.size(), adapter.call_ms);
    if (parsed != std::errc() || end != ms.data() + ms.size() || adapter.call_ms == 0 ||
        adapter.call_ms > kMaxCallMs) {
      *error = std::string(name) + ":MS needs MS from 1 to " + std::to_string(kMaxCallMs) +
               ", got \"" + std::string(ms) + "\"";
      return std::nullopt;
    }
  }
  // A CP2102's status read is a transfer of its own: it has no reports.
  const bool reports = row->kind != Kind::kCp2102;
  // `at` stands on the comma before the part being read. In usb-serial,report=1,seed=7 it goes 10,
  // 19, then npos, which ends the loop. A trailing comma yields an empty part, which TimingPart
  // refuses.
  for (std::size_t at = comma; at != std::string_view::npos;) {
    const std::size_t next = word.find(',', at + 1);
    const std::string_view part = word.substr(
        at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
    // TimingPart knows nothing of the cable and would accept the report keys for a cp2102 too, so
    // they are held back here.
    const bool of_reports = part.starts_with("report=") || part.starts_with("jitter=") ||
                            part.starts_with("late=");
    if ((of_reports && !reports) || !TimingPart(part, &adapter.timing)) {
      *error = "\"" + std::string(part) + "\": expected " +
               (reports ? "report=MS, jitter=MS, late=PERCENT/MS, " : "") +
               "slow=PERCENT/MS or seed=N";
      return std::nullopt;
    }
    at = next;
  }
  return adapter;
}

// Only the exact lower-case words match, and the caller gets no reason text.
std::optional<SimulatedClock> ParseSimulatedClock(std::string_view word) {
  if (word == "virtual") return SimulatedClock::kVirtual;
  if (word == "system") return SimulatedClock::kSystem;
  return std::nullopt;
}

}  // namespace orv::sim
