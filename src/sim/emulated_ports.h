// The emulated adapters: a serial and a parallel adapter with a controller
// behind them, offered through the same platform interfaces as the real
// ports, so everything above them runs unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/port_io.h"
#include "platform/serial_port.h"
#include "sim/cable_timing.h"
#include "sim/controller.h"
#include "sim/sim_clock.h"
#include "sim/timing_judge.h"

namespace orv::sim {

// Faults of the serial port itself.
struct PortFaults {
  bool fail_get_config = false;
  bool fail_set_config = false;
  bool fail_set_timeouts = false;
  // The cable is pulled once the adapter has taken this many accesses in
  // all: every later line call fails, as on a device that is gone.
  std::optional<std::uint64_t> gone_at_access;
};

// How the serial adapter's port behaves towards the PC.
struct PortModel {
  // What the port reports as its kernel driver.
  std::string driver = "serial8250";
  // What one line change costs; 0: a native port access (the clock's port
  // access cost).
  std::uint64_t call_ns = 0;
  // What one status read costs, the same way.
  std::uint64_t status_read_ns = 0;
  // A status read sees the modem status as it stood this long ago (the
  // driver's copy of the chip's last interrupt report).
  std::uint64_t status_delay_ns = 0;
  // Report period, jitter, late reports and slow calls (sim/cable_timing.h).
  CableTiming timing;
  // The chip cannot hold a break: the driver sends a NUL byte at the lowest
  // rate instead, so TXD is back at rest after kFakeBreakLowNs by itself,
  // and clearing the break waits until the byte is out (kFakeBreakNs).
  bool fakes_break = false;
  // SetLines is one access (a tty's TIOCMSET); false: two, RTS and then DTR
  // (Windows, whose EscapeCommFunction sets one line a call).
  bool lines_at_once = true;
  // The device learns of an RTS change only with the next DTR change, which
  // sends both lines (Windows' CDC-ACM driver, usbser.sys).
  bool rts_waits_for_dtr = false;
};

// A faked break: a NUL byte at 46 baud holds TXD for its start and eight
// data bits; its stop bit ends the byte.
inline constexpr std::uint64_t kFakeBreakLowNs = 9'000'000'000ull / 46;
inline constexpr std::uint64_t kFakeBreakNs = 10'000'000'000ull / 46;

// A 16550 UART on the mainboard.
PortModel NativePortModel();
// A CH340 USB-serial cable: every line change costs `call_ms` (a USB
// control transfer); a status read costs no transfer, as the driver answers
// it from its copy of the chip's interrupt reports, which lags behind.
PortModel UsbSerialPortModel(std::uint32_t call_ms = 1);
// The interrupt-report delay of UsbSerialPortModel.
inline constexpr std::uint64_t kUsbStatusReportNs = 1'000'000;
// A CP2102-like cable: every line change and every status read is a USB
// control transfer of `call_ms`; a status read sees the live status.
PortModel Cp2102PortModel(std::uint32_t call_ms = 1);
// A CH34x cable that cannot hold a break (UsbSerialPortModel otherwise).
PortModel FakeBreakCh34xPortModel(std::uint32_t call_ms = 1);
// The CH340 cable of UsbSerialPortModel as Windows drives it: the vendor's
// driver service, one line a call.
PortModel WindowsUsbSerialPortModel(std::uint32_t call_ms = 1);
// A CDC-ACM device on Windows' own driver (usbser.sys): a copy of the last
// serial-state report as its status, one line a call, and RTS changes held
// back until DTR is set.
PortModel UsbserPortModel(std::uint32_t call_ms = 1);
// The CH340 cable --simulate-adapter usb-serial[:MS] gives on the system
// this is built for: UsbSerialPortModel, on Windows WindowsUsbSerialPortModel
// (the build picks the file).
PortModel SystemUsbSerialPortModel(std::uint32_t call_ms);

// One access to the serial adapter, with the lines as they stand after it.
struct LineEvent {
  // kSetLines: DTR and RTS in one access, as a tty's TIOCMSET sets them.
  enum class Kind { kEscape, kStatusRead, kSetLines };
  Kind kind = Kind::kEscape;
  platform::LineEscape escape = platform::LineEscape::kClrDtr;  // kEscape only
  int dtr = 0;
  int rts = 0;
  bool break_set = false;
  std::uint32_t status = 0;  // kStatusRead: the modem status read
  std::uint64_t t_ns = 0;
};

// The serial adapter on one COM port: DTR data out, RTS clock, break reset
// (break set = released), CTS data in, DSR loop-back of DTR.
class SerialAdapter {
 public:
  SerialAdapter(Controller& controller, SimClock& clock)
      : controller_(controller), clock_(clock), judge_(kSerialBitTiming, controller.timing()) {}

  Controller& controller() { return controller_; }
  PortFaults& port_faults() { return port_faults_; }
  void SetPortModel(PortModel model) { model_ = std::move(model); }
  const PortModel& port_model() const { return model_; }
  bool is_open() const { return open_; }
  // The cable has been pulled (PortFaults::gone_at_access).
  bool gone() const {
    return port_faults_.gone_at_access && accesses_ >= *port_faults_.gone_at_access;
  }
  std::uint64_t accesses() const { return accesses_; }
  std::uint64_t escapes() const { return escapes_; }
  std::uint64_t status_reads() const { return status_reads_; }
  // Line calls that failed because the cable was pulled.
  std::uint64_t refused_calls() const { return refused_calls_; }
  int dtr() const { return dtr_; }
  // RTS as the device has it (see PortModel::rts_waits_for_dtr).
  int rts() const { return rts_; }
  bool break_set() const { return break_; }

  // Keeps every escape and status read from now on (clears what was kept),
  // and every change of the lines as the controller saw it.
  void RecordLines(bool on) {
    recording_ = on;
    line_events_.clear();
    lines_seen_.clear();
  }
  const std::vector<LineEvent>& line_events() const { return line_events_; }
  const std::vector<PcLines>& lines_seen() const { return lines_seen_; }

 private:
  friend class EmulatedSerialPort;
  void Opened();
  void Closed();
  void Escape(platform::LineEscape escape);
  void SetLines(int dtr, int rts);
  std::uint32_t ModemStatus();
  void Notify();
  // A faked break whose byte is out ends at its time, before anything later.
  void EndFakeBreak();
  void ChargeCall(std::uint64_t ns);
  void Record(LineEvent::Kind kind, platform::LineEscape escape, std::uint32_t status);
  // The modem status as the lines and the controller give it now.
  std::uint32_t LiveStatus();
  // Keeps the live status after an access, for the reports to come.
  void KeepLiveStatus();
  bool Reports() const {
    return model_.status_delay_ns > 0 || model_.timing.report_period_ns > 0;
  }

  Controller& controller_;
  SimClock& clock_;
  LineTimingJudge judge_;
  PortFaults port_faults_;
  PortModel model_;
  StatusReports reports_;
  SlowCalls slow_calls_;
  std::uint64_t fake_break_low_until_ns_ = 0;  // a faked break holds TXD until then
  std::uint64_t fake_break_done_ns_ = 0;       // and its byte is out then
  bool open_ = false;
  int dtr_ = 0;
  int rts_ = 0;
  int pc_rts_ = 0;  // as the PC set it
  bool break_ = false;
  std::uint64_t accesses_ = 0;
  std::uint64_t escapes_ = 0;
  std::uint64_t status_reads_ = 0;
  std::uint64_t refused_calls_ = 0;
  bool recording_ = false;
  std::vector<LineEvent> line_events_;
  std::vector<PcLines> lines_seen_;
};

class EmulatedSerialPort final : public platform::SerialPort {
 public:
  explicit EmulatedSerialPort(SerialAdapter& adapter);
  ~EmulatedSerialPort() override;

  bool GetConfig(platform::SerialConfig* config) override;
  bool SetConfig(const platform::SerialConfig& config) override;
  bool SetReadTimeouts(const platform::ReadTimeouts& timeouts) override;
  bool Escape(platform::LineEscape escape) override;
  bool GetModemStatus(std::uint32_t* status) override;
  bool SetLines(int dtr, int rts) override;
  std::string Driver() const override;
  std::string Failure() const override;
  bool Gone() const override { return adapter_.gone(); }

 private:
  // True, counting the refused call, when the cable is pulled.
  bool Refused();

  SerialAdapter& adapter_;
  platform::SerialConfig config_;
};

// COM names with an emulated adapter; every other name goes to `fallback`
// (the real ports) or fails when there is none.
class EmulatedSerialPorts final : public platform::SerialPorts {
 public:
  explicit EmulatedSerialPorts(platform::SerialPorts* fallback = nullptr) : fallback_(fallback) {}

  void Attach(const std::string& com_name, SerialAdapter& adapter) {
    adapters_[com_name] = &adapter;
  }
  std::unique_ptr<platform::SerialPort> Open(std::string_view com_name) override;
  // The fallback's reason for a name it served; none of its own.
  std::string OpenFailure() const override { return open_failure_; }

 private:
  platform::SerialPorts* fallback_;
  std::string open_failure_;
  std::map<std::string, SerialAdapter*, std::less<>> adapters_;
};

// The parallel adapter: D0 data out, D1 clock, D3 reset (1 released), data
// in on status bit 6.
class EmulatedParallelPort final : public platform::PortIo {
 public:
  EmulatedParallelPort(Controller& controller, SimClock& clock, std::uint16_t base = 0x378)
      : controller_(controller),
        clock_(clock),
        judge_(kParallelBitTiming, controller.timing()),
        base_(base) {}

  void Out8(std::uint16_t address, std::uint8_t value) override;
  std::uint16_t In16(std::uint16_t address) override;
  void WritePortUshort(std::uint16_t address, std::uint16_t value) override;
  std::uint32_t ReadPortUlong(std::uint16_t address) override;

  std::uint8_t data_register() const { return data_; }
  std::uint8_t control_register() const { return control_; }
  std::uint64_t accesses() const { return accesses_; }

 private:
  void Write(std::uint16_t address, std::uint8_t value);
  std::uint16_t Read(std::uint16_t address);

  Controller& controller_;
  SimClock& clock_;
  LineTimingJudge judge_;
  std::uint16_t base_;
  std::uint8_t data_ = 0;
  std::uint8_t control_ = 0x20;
  std::uint64_t accesses_ = 0;
};

}  // namespace orv::sim
