// The FTDI chips through libftdi1 (and libusb below it).
#include <ftdi.h>

#include <vector>

#include "platform/system_ftdi_chips.h"

namespace orv::platform {
namespace {

// ftdi_usb_open_desc's result when no chip matches.
constexpr int kLibftdiNoDevice = -3;
// ... and when the device node may not be opened (no udev rule).
constexpr int kLibftdiCannotOpen = -4;
// libftdi scales the rate it is given by 4 in bit-bang mode.
constexpr std::uint32_t kLibftdiBitBangRateFactor = 4;

struct ContextDeleter {
  void operator()(ftdi_context* context) const { ftdi_free(context); }
};
using Context = std::unique_ptr<ftdi_context, ContextDeleter>;

class LibFtdiChip final : public FtdiChip {
 public:
  explicit LibFtdiChip(Context context) : context_(std::move(context)) {}

  ~LibFtdiChip() override {
    (void)LeaveBitBang();
    // The context was opened with AUTO_DETACH_REATACH_SIO_MODULE: closing
    // gives the chip back to ftdi_sio.
    ftdi_usb_close(context_.get());
  }

  bool Reset() override { return Check(ftdi_usb_reset(context_.get())); }
  bool SetLatencyTimer(std::uint8_t ms) override {
    return Check(ftdi_set_latency_timer(context_.get(), ms));
  }
  bool EnterSyncBitBang(std::uint8_t output_mask) override {
    return Check(ftdi_set_bitmode(context_.get(), output_mask, BITMODE_SYNCBB));
  }
  bool SetStepRate(std::uint32_t steps_per_second) override {
    // libftdi scales the rate only once bit-bang mode is on: before it, the
    // chip would run four times slower than asked.
    if (context_->bitbang_enabled == 0) return Fail("a step rate needs bit-bang mode");
    return Check(ftdi_set_baudrate(context_.get(),
                                   static_cast<int>(steps_per_second / kLibftdiBitBangRateFactor)));
  }
  bool LeaveBitBang() override { return Check(ftdi_set_bitmode(context_.get(), 0, BITMODE_RESET)); }

  bool Transfer(std::span<const std::uint8_t> steps, std::span<std::uint8_t> samples) override {
    if (steps.size() != samples.size()) return Fail("steps and samples differ in number");
    if (steps.empty()) return true;
    out_.assign(steps.begin(), steps.end());  // libftdi takes a mutable buffer
    const int size = static_cast<int>(steps.size());
    // The read goes first, so that the chip never finds its read buffer full.
    ftdi_transfer_control* read = ftdi_read_data_submit(context_.get(), samples.data(), size);
    if (read == nullptr) return Fail(ftdi_get_error_string(context_.get()));
    ftdi_transfer_control* write = ftdi_write_data_submit(context_.get(), out_.data(), size);
    if (write == nullptr) {
      ftdi_transfer_data_cancel(read, nullptr);
      return Fail(ftdi_get_error_string(context_.get()));
    }
    const int written = ftdi_transfer_data_done(write);
    const int read_back = ftdi_transfer_data_done(read);
    if (written != size || read_back != size) {
      return Fail("the FTDI chip stopped answering (" + std::to_string(read_back) + " of " +
                  std::to_string(size) + " samples)");
    }
    return true;
  }

  std::string ErrorText() const override { return error_; }

 private:
  bool Check(int result) {
    if (result < 0) return Fail(ftdi_get_error_string(context_.get()));
    return true;
  }
  bool Fail(std::string text) {
    error_ = std::move(text);
    return false;
  }

  Context context_;
  std::vector<unsigned char> out_;
  std::string error_;
};

}  // namespace

std::unique_ptr<FtdiChip> SystemFtdiChips::Open(const FtdiSelector& selector, std::string* error) {
  Context context(ftdi_new());
  if (!context) {
    *error = "no FTDI device " + FtdiSelectorText(selector) + " found: libusb finds no USB bus";
    return nullptr;
  }
  context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
  const char* serial = selector.serial.empty() ? nullptr : selector.serial.c_str();
  std::vector<std::uint16_t> products;
  if (selector.product_id != 0) {
    products.push_back(selector.product_id);
  } else {
    for (const FtdiProduct& product : kFtdiBitBangProducts) products.push_back(product.product_id);
  }
  for (std::uint16_t product_id : products) {
    const int result =
        ftdi_usb_open_desc(context.get(), selector.vendor_id, product_id, nullptr, serial);
    if (result == 0) return std::make_unique<LibFtdiChip>(std::move(context));
    if (result != kLibftdiNoDevice) {
      FtdiSelector found = selector;
      found.product_id = product_id;
      *error = "cannot open the FTDI device " + FtdiSelectorText(found) + ": " +
               ftdi_get_error_string(context.get());
      if (result == kLibftdiCannotOpen) *error += " (is the udev rule installed?)";
      return nullptr;
    }
  }
  *error = "no FTDI device " + FtdiSelectorText(selector) + " found";
  return nullptr;
}

}  // namespace orv::platform
