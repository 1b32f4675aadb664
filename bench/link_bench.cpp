// The cost of the adapter link's bit exchange, in time and in port
// accesses, and of single line operations on the real serial backend.
//
// The serial exchange is counted on the emulated adapter (real time, so the
// time is that of the link plus the emulator). Its status reads mix the
// CTS read of each bit cycle with the BitDelay polls; they are told apart by
// measurement, not by assumption: a word exchange has no leading delay, so
// word exchanges at two BitDelayCounts give the reads per bit cycle and the
// polls per bit, and a byte exchange then gives its leading delay.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "link/link.h"
#include "platform/posix_serial_ports.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"

namespace orv {
namespace {

class NoHost final : public link::LinkHost {
 public:
  void DriverAccessFailed() override {}
  void WhileWaiting() override {}
};

// The link on an emulated serial adapter, open, with or without a detected
// adapter.
class EmulatedLink {
 public:
  explicit EmulatedLink(bool detect)
      : machine_(sim::DefaultControllerModel(), sim::TimeBase::kSystem),
        link_(state_, machine_.platform(), error_text_, host_) {
    state_.port_kind = link::PortKind::kSerial;
    state_.port_name = machine_.com_name();
    ok_ = (detect ? link_.DetectAdapter() : link_.OpenPort()) == 0 &&
          state_.adapter_detected == detect;
    state_.tx_value = 0xA5;
  }

  bool ok() const { return ok_; }
  link::Link& link() { return link_; }
  link::LinkState& state() { return state_; }
  const sim::SerialAdapter& adapter() { return machine_.serial_adapter(); }

 private:
  sim::SimulatedMachine machine_;
  link::LinkState state_;
  std::string error_text_;
  NoHost host_;
  link::Link link_;
  bool ok_ = false;
};

struct AccessCount {
  std::uint64_t escapes = 0;
  std::uint64_t status_reads = 0;
};

template <typename Exchange>
AccessCount Count(EmulatedLink& link, std::int32_t bit_delay_count, Exchange exchange) {
  link.state().bit_delay_count = bit_delay_count;
  const std::uint64_t escapes = link.adapter().escapes();
  const std::uint64_t reads = link.adapter().status_reads();
  exchange();
  return {link.adapter().escapes() - escapes, link.adapter().status_reads() - reads};
}

// Accesses of one ExchangeByte, split by what they are for.
struct ByteSplit {
  double line_changes_per_bit = 0;
  double cycle_reads_per_bit = 0;
  double delay_polls_per_bit_per_count = 0;
  double leading_polls_per_count = 0;
};

ByteSplit MeasureSplit(EmulatedLink& link) {
  auto word = [&] { link.link().ExchangeWord(); };
  auto byte = [&] { link.link().ExchangeByte(); };
  const AccessCount w1 = Count(link, 1, word);
  const AccessCount w2 = Count(link, 2, word);
  const AccessCount b1 = Count(link, 1, byte);
  ByteSplit split;
  split.line_changes_per_bit = static_cast<double>(w1.escapes) / 16.0;
  split.delay_polls_per_bit_per_count =
      static_cast<double>(w2.status_reads - w1.status_reads) / 16.0;
  split.cycle_reads_per_bit =
      static_cast<double>(w1.status_reads) / 16.0 - split.delay_polls_per_bit_per_count;
  split.leading_polls_per_count =
      static_cast<double>(b1.status_reads) -
      8.0 * (split.cycle_reads_per_bit + split.delay_polls_per_bit_per_count);
  return split;
}

// Args: adapter detected (0/1), BitDelayCount.
void BM_ExchangeByteEmulated(benchmark::State& state) {
  const bool detect = state.range(0) != 0;
  const auto bit_delay_count = static_cast<std::int32_t>(state.range(1));
  EmulatedLink link(detect);
  if (!link.ok()) {
    state.SkipWithError("the emulated adapter did not open as asked");
    return;
  }
  const ByteSplit split = MeasureSplit(link);

  link.state().bit_delay_count = bit_delay_count;
  const std::uint64_t escapes = link.adapter().escapes();
  const std::uint64_t reads = link.adapter().status_reads();
  for (auto _ : state) {
    link.link().ExchangeByte();
    benchmark::DoNotOptimize(link.state().rx_value);
  }
  const auto accesses = static_cast<double>(link.adapter().escapes() - escapes +
                                            link.adapter().status_reads() - reads);

  using benchmark::Counter;
  state.counters["line_changes/bit"] = split.line_changes_per_bit;
  state.counters["cycle_reads/bit"] = split.cycle_reads_per_bit;
  state.counters["cycle_accesses/bit"] = split.line_changes_per_bit + split.cycle_reads_per_bit;
  state.counters["delay_polls/bit"] = split.delay_polls_per_bit_per_count * bit_delay_count;
  state.counters["leading_polls/byte"] = split.leading_polls_per_count * bit_delay_count;
  state.counters["accesses/byte"] = Counter(accesses, Counter::kAvgIterations);
  state.counters["time/access"] = Counter(accesses, Counter::kIsRate | Counter::kInvert);
  state.SetLabel(detect ? "adapter detected" : "adapter not detected");
}
BENCHMARK(BM_ExchangeByteEmulated)
    ->ArgNames({"detected", "delay_count"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 4})
    ->Args({1, 4});

// A pty as the real serial backend's device: it takes breaks, and fails the
// modem-line ioctls (ENOTTY), which still cost one system call each.
class PtyPort {
 public:
  PtyPort() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* slave = ::ptsname(master_);
    if (slave == nullptr) return;
    platform::PosixSerialPorts ports({{"COM1", std::string(slave)}});
    port_ = ports.Open("COM1");
  }
  ~PtyPort() {
    port_.reset();
    if (master_ >= 0) ::close(master_);
  }
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  platform::SerialPort* port() { return port_.get(); }

 private:
  int master_;
  std::unique_ptr<platform::SerialPort> port_;
};

void BM_PtyBreakEscape(benchmark::State& state) {
  PtyPort pty;
  if (pty.port() == nullptr) {
    state.SkipWithError("no pty");
    return;
  }
  bool set = false;
  for (auto _ : state) {
    set = !set;
    benchmark::DoNotOptimize(pty.port()->Escape(set ? platform::LineEscape::kSetBreak
                                                    : platform::LineEscape::kClrBreak));
  }
  state.SetLabel("one ioctl: TIOCSBRK / TIOCCBRK");
}
BENCHMARK(BM_PtyBreakEscape);

void BM_PtyDtrEscape(benchmark::State& state) {
  PtyPort pty;
  if (pty.port() == nullptr) {
    state.SkipWithError("no pty");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(pty.port()->Escape(platform::LineEscape::kSetDtr));
  }
  state.SetLabel("one ioctl: TIOCMBIS, ENOTTY on a pty");
}
BENCHMARK(BM_PtyDtrEscape);

void BM_PtyModemStatus(benchmark::State& state) {
  PtyPort pty;
  if (pty.port() == nullptr) {
    state.SkipWithError("no pty");
    return;
  }
  std::uint32_t status = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pty.port()->GetModemStatus(&status));
  }
  state.SetLabel("one ioctl: TIOCMGET, ENOTTY on a pty");
}
BENCHMARK(BM_PtyModemStatus);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
