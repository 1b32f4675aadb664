// The FTDI chips through libftdi1 and libusb below it.
//
// libftdi opens the chip (detaching ftdi_sio, and giving it back at close)
// and sends the control requests. The steps and samples go through libusb's
// asynchronous transfers directly, because libftdi's reads cost a round trip
// or a latency wait more than needed. A transfer of steps is one OUT
// transfer and, queued with it, two IN transfers: one of a single packet,
// then one sized so that it ends on the exchange's last packet. The chip
// sends a packet when it holds 62 samples, or at a tick of its latency timer
// whatever it holds, its two status bytes alone when that is nothing; so
// the first IN packet may be status only (after an idle gap), a part of a
// packet (a tick as the steps began) or the first samples, and the steps
// are padded with one to two packets of repeats of the last step so that
// in each case the second transfer fills up without a wait. Samples of the
// padding that are still on their way are dropped at the start of the next
// transfer. The waits sleep in libusb's event loop; every libusb result is
// checked, and a failed transfer is a failed Transfer.
#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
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
// Every IN packet starts with the chip's two status bytes.
constexpr int kStatusBytes = 2;
// A transfer not done by then has failed; a long run of steps gets a
// millisecond more for each thousand (at least three times its own time).
constexpr std::chrono::milliseconds kTransferTimeout{1000};
constexpr std::size_t kStepsPerExtraMs = 1000;
// One sleep in libusb's event loop; it returns at once when a transfer ends.
constexpr long kWaitSliceUs = 250'000;
// How long cancelled transfers may take to come back.
constexpr std::chrono::seconds kCancelWait{2};

struct ContextDeleter {
  void operator()(ftdi_context* context) const { ftdi_free(context); }
};
using Context = std::unique_ptr<ftdi_context, ContextDeleter>;

std::string UsbError(int code) {
  return std::string("libusb: ") + libusb_strerror(static_cast<libusb_error>(code));
}

std::string TransferFailure(libusb_transfer_status status) {
  switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
      return "libusb: the transfer moved less than asked";
    case LIBUSB_TRANSFER_TIMED_OUT:
      return "libusb: the chip did not answer in time";
    case LIBUSB_TRANSFER_CANCELLED:
      return "libusb: the transfer was cancelled";
    case LIBUSB_TRANSFER_STALL:
      return "libusb: the chip stalled the transfer";
    case LIBUSB_TRANSFER_NO_DEVICE:
      return UsbError(LIBUSB_ERROR_NO_DEVICE);
    case LIBUSB_TRANSFER_OVERFLOW:
      return "libusb: the chip sent more than asked for";
    case LIBUSB_TRANSFER_ERROR:
      break;
  }
  return "libusb: the transfer failed";
}

// One libusb transfer and its buffer; `in_flight` from submission until
// libusb has called back.
struct UsbTransfer {
  UsbTransfer() : transfer(libusb_alloc_transfer(0)) {}
  ~UsbTransfer() {
    // libusb still owns one in flight (its cancel never came back).
    if (!in_flight) libusb_free_transfer(transfer);
  }
  UsbTransfer(const UsbTransfer&) = delete;
  UsbTransfer& operator=(const UsbTransfer&) = delete;

  libusb_transfer* transfer;
  std::vector<unsigned char> buffer;
  bool in_flight = false;
};

void LIBUSB_CALL TransferDone(libusb_transfer* transfer) {
  static_cast<UsbTransfer*>(transfer->user_data)->in_flight = false;
}

class LibFtdiChip final : public FtdiChip {
 public:
  explicit LibFtdiChip(Context context) : context_(std::move(context)) {}

  ~LibFtdiChip() override {
    Settle();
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

  bool Transfer(std::span<const std::uint8_t> steps, std::span<std::uint8_t> samples) override;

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
  std::size_t SamplesPerPacket() const {
    return static_cast<std::size_t>(context_->max_packet_size - kStatusBytes);
  }
  // Submits `transfer` on `endpoint` with its buffer; false with the reason.
  bool Submit(UsbTransfer& transfer, unsigned char endpoint, unsigned timeout_ms);
  // Queues an IN transfer of `packets` packets.
  bool Read(std::size_t packets);
  // Sleeps in libusb's event loop until a transfer ends or the slice is
  // over; false with the reason when the loop fails.
  bool WaitForEvents();
  // Takes the samples of a finished IN transfer: first the `*skip` still
  // owed from earlier transfers, then up to samples.size() after `*got`.
  bool Take(const UsbTransfer& transfer, std::size_t* skip, std::span<std::uint8_t> samples,
            std::size_t* got);
  // Cancels what is in flight and waits until libusb gives it back.
  void Settle();

  Context context_;
  UsbTransfer out_;
  // IN transfers in the order they were queued; a few kept for reuse.
  std::deque<std::unique_ptr<UsbTransfer>> reading_;
  std::vector<std::unique_ptr<UsbTransfer>> unused_;
  // Samples of steps sent that have not come back yet (of the padding).
  std::size_t owed_ = 0;
  std::string error_;
};

bool LibFtdiChip::Submit(UsbTransfer& transfer, unsigned char endpoint, unsigned timeout_ms) {
  libusb_fill_bulk_transfer(transfer.transfer, context_->usb_dev, endpoint, transfer.buffer.data(),
                            static_cast<int>(transfer.buffer.size()), TransferDone, &transfer,
                            timeout_ms);
  const int result = libusb_submit_transfer(transfer.transfer);
  if (result != 0) return Fail(UsbError(result));
  transfer.in_flight = true;
  return true;
}

bool LibFtdiChip::Read(std::size_t packets) {
  std::unique_ptr<UsbTransfer> in;
  if (unused_.empty()) {
    in = std::make_unique<UsbTransfer>();
  } else {
    in = std::move(unused_.back());
    unused_.pop_back();
  }
  in->buffer.assign(packets * static_cast<std::size_t>(context_->max_packet_size), 0);
  // No time-out of its own: the exchange's deadline covers it.
  if (!Submit(*in, static_cast<unsigned char>(context_->out_ep), 0)) return false;
  reading_.push_back(std::move(in));
  return true;
}

bool LibFtdiChip::WaitForEvents() {
  timeval slice{0, kWaitSliceUs};
  const int result = libusb_handle_events_timeout_completed(context_->usb_ctx, &slice, nullptr);
  if (result < 0 && result != LIBUSB_ERROR_INTERRUPTED) return Fail(UsbError(result));
  return true;
}

bool LibFtdiChip::Take(const UsbTransfer& transfer, std::size_t* skip,
                       std::span<std::uint8_t> samples, std::size_t* got) {
  const int packet = context_->max_packet_size;
  const int length = transfer.transfer->actual_length;
  for (int start = 0; start < length; start += packet) {
    const int end = std::min(start + packet, length);
    for (int k = start + kStatusBytes; k < end; ++k) {
      if (owed_ == 0) return false;
      --owed_;
      if (*skip > 0) {
        --*skip;
      } else if (*got < samples.size()) {
        samples[(*got)++] = transfer.buffer[static_cast<std::size_t>(k)];
      }
    }
  }
  return true;
}

void LibFtdiChip::Settle() {
  if (out_.in_flight) libusb_cancel_transfer(out_.transfer);
  for (const auto& in : reading_) {
    if (in->in_flight) libusb_cancel_transfer(in->transfer);
  }
  const auto deadline = std::chrono::steady_clock::now() + kCancelWait;
  auto busy = [this] {
    return out_.in_flight || std::any_of(reading_.begin(), reading_.end(),
                                         [](const auto& in) { return in->in_flight; });
  };
  while (busy() && std::chrono::steady_clock::now() < deadline) {
    timeval slice{0, kWaitSliceUs};
    const int result = libusb_handle_events_timeout_completed(context_->usb_ctx, &slice, nullptr);
    if (result < 0 && result != LIBUSB_ERROR_INTERRUPTED) break;
  }
  // What came back can go; one libusb still owns stays allocated.
  while (!reading_.empty()) {
    if (reading_.front()->in_flight) static_cast<void>(reading_.front().release());
    reading_.pop_front();
  }
}

bool LibFtdiChip::Transfer(std::span<const std::uint8_t> steps, std::span<std::uint8_t> samples) {
  if (steps.size() != samples.size()) return Fail("steps and samples differ in number");
  if (steps.empty()) return true;
  const std::size_t per_packet = SamplesPerPacket();
  // Dropped first: samples of earlier padding still on their way.
  std::size_t skip = owed_;
  // A packet of repeats, and so many more that the stream ends on a packet.
  const std::size_t sent_before = owed_ + steps.size();
  const std::size_t pad = per_packet + (per_packet - sent_before % per_packet) % per_packet;
  out_.buffer.assign(steps.begin(), steps.end());
  out_.buffer.insert(out_.buffer.end(), pad, steps.back());
  owed_ = sent_before + pad;
  const auto timeout =
      kTransferTimeout + std::chrono::milliseconds(steps.size() / kStepsPerExtraMs);

  // The IN transfers first, so that the chip never finds no one to take
  // its samples.
  bool ok = true;
  if (reading_.empty()) ok = Read(1) && Read(owed_ / per_packet - 1);
  ok = ok && Submit(out_, static_cast<unsigned char>(context_->in_ep),
                    static_cast<unsigned>(timeout.count()));
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t got = 0;
  while (ok) {
    // The IN transfers end in the order they were queued.
    while (ok && !reading_.empty() && !reading_.front()->in_flight) {
      std::unique_ptr<UsbTransfer> in = std::move(reading_.front());
      reading_.pop_front();
      if (in->transfer->status != LIBUSB_TRANSFER_COMPLETED) {
        ok = Fail(TransferFailure(in->transfer->status));
      } else if (!Take(*in, &skip, samples, &got)) {
        ok = Fail("the FTDI chip sent more samples than it was given steps");
      }
      unused_.push_back(std::move(in));
    }
    if (!ok) break;
    if (!out_.in_flight && (out_.transfer->status != LIBUSB_TRANSFER_COMPLETED ||
                            out_.transfer->actual_length != static_cast<int>(out_.buffer.size()))) {
      ok = Fail(TransferFailure(out_.transfer->status));
      break;
    }
    if (got == samples.size() && !out_.in_flight) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ok = Fail(TransferFailure(LIBUSB_TRANSFER_TIMED_OUT));
      break;
    }
    // Both ended short of the samples (a packet cut twice): one more.
    if (reading_.empty() && got < samples.size()) {
      ok = Read((skip + samples.size() - got + per_packet - 1) / per_packet);
      if (!ok) break;
    }
    ok = WaitForEvents();
  }
  if (!ok) Settle();
  return ok;
}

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
