/*
 * Puts an emulated FT232R behind a machine's COM name and logs what each transfer through it
 * costs. The constructor builds the testbed, the chip and its node, then maps the COM name to the
 * chip's serial number; the platform gets these ports only when the checks pass.
 * TimedFtdiChips::Open wraps the system's chip in one that forwards every call and times Transfer
 * on the virtual clock.
 */
#include "umockdev/usb_ft232r_cable.h"

#include <filesystem>

namespace orv::testing {
namespace {

class TimedChip final : public platform::FtdiChip {
 public:
  TimedChip(std::unique_ptr<platform::FtdiChip> chip, sim::VirtualClock& clock,
            std::vector<TimedFtdiChips::Transfer>& transfers)
      : chip_(std::move(chip)), clock_(clock), transfers_(transfers) {}

  bool Reset() override { return chip_->Reset(); }
  bool SetLatencyTimer(std::uint8_t ms) override { return chip_->SetLatencyTimer(ms); }
  bool EnterSyncBitBang(std::uint8_t mask) override { return chip_->EnterSyncBitBang(mask); }
  bool SetStepRate(std::uint32_t rate) override { return chip_->SetStepRate(rate); }
  // A failed transfer is logged too, with the steps asked for rather than those done.
  bool Transfer(std::span<const std::uint8_t> steps, std::span<std::uint8_t> samples) override {
    const std::uint64_t start = clock_.NowNs();
    const bool ok = chip_->Transfer(steps, samples);
    transfers_.push_back({steps.size(), clock_.NowNs() - start});
    return ok;
  }
  bool LeaveBitBang() override { return chip_->LeaveBitBang(); }
  std::string ErrorText() const override { return chip_->ErrorText(); }

 private:
  std::unique_ptr<platform::FtdiChip> chip_;
  sim::VirtualClock& clock_;
  std::vector<TimedFtdiChips::Transfer>& transfers_;
};

}  // namespace

std::unique_ptr<platform::FtdiChip> TimedFtdiChips::Open(const platform::FtdiSelector& selector,
                                                         std::string* error) {
  std::unique_ptr<platform::FtdiChip> chip = chips_.Open(selector, error);
  if (!chip) return nullptr;
  return std::make_unique<TimedChip>(std::move(chip), clock_, transfers_);
}

UsbFt232rCable::UsbFt232rCable(sim::SimulatedMachine& machine, sim::Ft232rCosts costs)
    : platform_(machine.platform()),
      chip_(machine.controller(), *machine.virtual_clock(), costs),
      node_(testbed_, chip_),
      chips_(*machine.virtual_clock()),
      ports_(chips_, {{machine.com_name(), {platform::kFtdiVendorId, 0x6001, chip_.serial()}}}) {
  // The members are already built by now, so a failed check only sets error_ and keeps the ports
  // from the platform.
  if (!UmockdevTestbed::Active()) {
    error_ = "umockdev's library is not preloaded: run this program through umockdev-wrapper";
  } else if (!node_.ok()) {
    error_ = node_.error();
  } else if (!std::filesystem::exists(testbed_.root() + kUsbFt232rNode)) {
    error_ = std::string("the testbed made no ") + kUsbFt232rNode;  // never reach a real one
  }
  if (ok()) platform_.ftdi_ports = &ports_;
}

UsbFt232rCable::~UsbFt232rCable() {
  // Cleared only while it still points here, so that ports installed later by another owner stay
  // in place.
  if (platform_.ftdi_ports == &ports_) platform_.ftdi_ports = nullptr;
}

}  // namespace orv::testing
