/*
 * Opens FTDI chips through the D2XX library and exchanges bit-bang steps for pin samples with
 * them. D2xxChips::Open loads the DLL, lists the chips, filters them by the selector and opens the
 * first that fits as a D2xxChip. That chip owns its D2XX handle and shares ownership of the loaded
 * library, whose function pointers serve its calls. Failing calls on an open chip return false and
 * leave their text for ErrorText, while failures to open are reported through `*error`.
 */
#include "platform/win32_d2xx_chips.h"

#include <algorithm>
#include <vector>

#include "platform/system_ftdi_chips.h"
#include "platform/system_tick_counter.h"
#include "platform/win32_d2xx_api.h"
#include "platform/win32_system_message.h"
#include "platform/win32_wide_text.h"

namespace orv::platform {
namespace {

// One IN packet per request: a request of the library's default 4 KB
// would complete only when full or when the latency timer ends a short
// packet, so every exchange would wait for the timer.
constexpr ULONG kInTransferBytes = 64;
constexpr ULONG kOutTransferBytes = 4096;  // the library's default
// GetDeviceInfoDetail's types of the chips before the FT232R that share
// its 0403:6001 (FT232BM, FT232AM, FT100AX); none has synchronous bit-bang.
constexpr DWORD kLastTypeWithoutSyncBitBang = 2;
constexpr std::uint16_t kFt232rProductId = 0x6001;
constexpr UCHAR kLeastLibraryLatencyMs = 2;

// The library, loaded, and the calls this backend makes.
struct Library {
  // Unloading the DLL makes every pointer below invalid, so whoever calls through them must hold
  // the shared_ptr that Load returns.
  ~Library() {
    if (module != nullptr) ::FreeLibrary(module);
  }
  HMODULE module = nullptr;
  d2xx::CreateDeviceInfoList create_device_info_list = nullptr;
  d2xx::GetDeviceInfoDetail get_device_info_detail = nullptr;
  d2xx::OpenEx open_ex = nullptr;
  d2xx::GetComPortNumber get_com_port_number = nullptr;
  d2xx::ResetDevice reset_device = nullptr;
  d2xx::SetLatencyTimer set_latency_timer = nullptr;
  d2xx::SetBaudRate set_baud_rate = nullptr;
  d2xx::SetBitMode set_bit_mode = nullptr;
  d2xx::SetUsbParameters set_usb_parameters = nullptr;
  d2xx::Write write = nullptr;
  d2xx::Read read = nullptr;
  d2xx::GetQueueStatus get_queue_status = nullptr;
  d2xx::Purge purge = nullptr;
  d2xx::Close close = nullptr;
};

// Writes `*missing` only on failure. Load chains the calls with &&, so the name left there is the
// first function not found.
template <typename Function>
bool Resolve(HMODULE module, const char* name, Function* function, std::string* missing) {
  const FARPROC address = ::GetProcAddress(module, name);
  if (address == nullptr) {
    *missing = name;
    return false;
  }
  // Through the generic function type, which the compiler lets pass.
  *function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
  return true;
}

// nullptr with the reason in `*error`.
std::shared_ptr<const Library> Load(const std::wstring& path, std::string* error) {
  // Owned before the DLL is loaded, so that each early return below also unloads it.
  auto library = std::make_shared<Library>();
  library->module =
      path.empty()
          ? ::LoadLibraryExW(kD2xxLibraryName, nullptr,
                             LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32)
          : ::LoadLibraryExW(path.c_str(), nullptr, 0);
  const std::string name = Narrow(path.empty() ? std::wstring(kD2xxLibraryName) : path);
  if (library->module == nullptr) {
    *error = name + ", FTDI's D2XX library, cannot be loaded (" + SystemMessage(::GetLastError()) +
             "): it comes with FTDI's driver";
    return nullptr;
  }
  const HMODULE m = library->module;
  std::string missing;
  const bool complete =
      Resolve(m, "FT_CreateDeviceInfoList", &library->create_device_info_list, &missing) &&
      Resolve(m, "FT_GetDeviceInfoDetail", &library->get_device_info_detail, &missing) &&
      Resolve(m, "FT_OpenEx", &library->open_ex, &missing) &&
      Resolve(m, "FT_GetComPortNumber", &library->get_com_port_number, &missing) &&
      Resolve(m, "FT_ResetDevice", &library->reset_device, &missing) &&
      Resolve(m, "FT_SetLatencyTimer", &library->set_latency_timer, &missing) &&
      Resolve(m, "FT_SetBaudRate", &library->set_baud_rate, &missing) &&
      Resolve(m, "FT_SetBitMode", &library->set_bit_mode, &missing) &&
      Resolve(m, "FT_SetUSBParameters", &library->set_usb_parameters, &missing) &&
      Resolve(m, "FT_Write", &library->write, &missing) &&
      Resolve(m, "FT_Read", &library->read, &missing) &&
      Resolve(m, "FT_GetQueueStatus", &library->get_queue_status, &missing) &&
      Resolve(m, "FT_Purge", &library->purge, &missing) &&
      Resolve(m, "FT_Close", &library->close, &missing);
  if (!complete) {
    *error = name + " has no " + missing + ": it is not FTDI's D2XX library, or a very old one";
    return nullptr;
  }
  return library;
}

std::string CallFailed(const char* call, d2xx::Status status) {
  std::string text = std::string(call) + " failed: " + d2xx::StatusName(status);
  if (status == d2xx::kDeviceNotOpened) text += " (another program may hold it)";
  return text;
}

// What Open keeps of one entry in the library's device list, enough to choose a chip before
// opening it.
struct ListedChip {
  DWORD flags = 0;
  DWORD type = 0;
  DWORD id = 0;
  std::string serial;
};

// The product id alone does not settle it for 0x6001: types 0 to 2 are refused there, while a
// higher type goes on to the table lookup like any other product.
bool CanBitBang(const ListedChip& chip) {
  const std::uint16_t product = d2xx::ProductOfId(chip.id);
  if (product == kFt232rProductId && chip.type <= kLastTypeWithoutSyncBitBang) return false;
  return std::any_of(std::begin(kFtdiBitBangProducts), std::end(kFtdiBitBangProducts),
                     [&](const FtdiProduct& p) { return p.product_id == product; });
}

// A product id of 0 and an empty serial each match any chip. The selector's COM port is not
// compared here, because the library tells it only for an open handle; Open checks it later.
bool Matches(const FtdiSelector& selector, const ListedChip& chip) {
  return d2xx::VendorOfId(chip.id) == selector.vendor_id &&
         (selector.product_id == 0 || selector.product_id == d2xx::ProductOfId(chip.id)) &&
         (selector.serial.empty() || selector.serial == chip.serial) && CanBitBang(chip);
}

class D2xxChip final : public FtdiChip {
 public:
  // Takes over the open handle. ticks_ is a reference, either to the caller's clock, which must
  // outlive the chip, or to the chip's own own_ticks_.
  D2xxChip(std::shared_ptr<const Library> library, d2xx::Handle handle, TickCounter* ticks)
      : library_(std::move(library)),
        handle_(handle),
        ticks_(ticks != nullptr ? *ticks : own_ticks_) {}

  // The mode is reset while the handle is still open, and library_ is released only after this
  // body, so the DLL is still loaded for both calls. A failed reset is ignored: the chip is closed
  // regardless.
  ~D2xxChip() override {
    if (bit_bang_) (void)LeaveBitBang();
    library_->close(handle_);
  }

  bool Reset() override {
    return Check("FT_ResetDevice", library_->reset_device(handle_)) &&
           Check("FT_Purge", library_->purge(handle_, d2xx::kPurgeRx | d2xx::kPurgeTx));
  }
  bool SetLatencyTimer(std::uint8_t ms) override {
    // The value asked for is tried first, so a library that accepts 1 ms gets 1 ms. Only when it
    // refuses such a low value as an invalid parameter is 2 ms tried; other failures are reported
    // as they are.
    d2xx::Status status = library_->set_latency_timer(handle_, ms);
    // The library's guide gives 2 ms as its least; the chip takes 1.
    if (status == d2xx::kInvalidParameter && ms < kLeastLibraryLatencyMs) {
      status = library_->set_latency_timer(handle_, kLeastLibraryLatencyMs);
    }
    return Check("FT_SetLatencyTimer", status);
  }
  bool EnterSyncBitBang(std::uint8_t output_mask) override {
    if (!Check("FT_SetBitMode",
               library_->set_bit_mode(handle_, output_mask, d2xx::kBitModeSyncBitBang))) {
      return false;
    }
    // Set only after success, so the destructor resets the mode only of a chip that entered it.
    bit_bang_ = true;
    return true;
  }
  // The library programs the chip's rate generator for the rate it is
  // given, in bit-bang mode as in UART mode.
  bool SetStepRate(std::uint32_t steps_per_second) override {
    return Check("FT_SetBaudRate", library_->set_baud_rate(handle_, steps_per_second));
  }
  bool LeaveBitBang() override {
    // Cleared before the call, so that the destructor does not repeat a reset that failed here.
    bit_bang_ = false;
    return Check("FT_SetBitMode", library_->set_bit_mode(handle_, 0, d2xx::kBitModeReset));
  }

  // Each step written yields one sample, so both spans must have the same length and samples[i]
  // belongs to steps[i]. On failure `samples` may be partly filled.
  bool Transfer(std::span<const std::uint8_t> steps, std::span<std::uint8_t> samples) override {
    if (steps.size() != samples.size()) return Fail("steps and samples differ in number");
    if (steps.empty()) return true;
    // Must come before the write: afterwards, old samples in the queue could not be told from new
    // ones, and every later sample would be shifted.
    DWORD stale = 0;
    if (!Check("FT_GetQueueStatus", library_->get_queue_status(handle_, &stale))) return false;
    if (stale != 0 && !Check("FT_Purge", library_->purge(handle_, d2xx::kPurgeRx))) return false;
    out_.assign(steps.begin(), steps.end());  // the library takes a mutable buffer
    const auto size = static_cast<DWORD>(steps.size());
    DWORD written = 0;
    if (!Check("FT_Write", library_->write(handle_, out_.data(), size, &written))) return false;
    // Steps that were not taken bring no samples, so the loop below would only wait for them until
    // its timeout.
    if (written != size) {
      return Fail("FT_Write took " + std::to_string(written) + " of " + std::to_string(size) +
                  " steps");
    }
    // The timeout limits a gap without samples, not the whole transfer: each read clears
    // `waiting`, and the next empty queue starts a new wait.
    DWORD got = 0;
    bool waiting = false;
    std::uint32_t waiting_since = 0;
    while (got < size) {
      DWORD ready = 0;
      if (!Check("FT_GetQueueStatus", library_->get_queue_status(handle_, &ready))) return false;
      if (ready == 0) {
        // The clock is read only while samples are missing.
        const std::uint32_t now = ticks_.NowMs();
        if (!waiting) waiting_since = now;
        waiting = true;
        // Unsigned subtraction stays right when the millisecond count wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 512, still under the limit of 1000.
        if (now - waiting_since < kD2xxAnswerTimeoutMs) continue;
        (void)library_->purge(handle_, d2xx::kPurgeRx | d2xx::kPurgeTx);
        return Fail("the FTDI chip stopped answering (" + std::to_string(got) + " of " +
                    std::to_string(size) + " samples)");
      }
      DWORD read = 0;
      // Keeps the read inside `samples`, whatever the queue holds: with size 100, got 62 and 62
      // ready, only 38 are read.
      const DWORD wanted = std::min(ready, size - got);
      if (!Check("FT_Read", library_->read(handle_, samples.data() + got, wanted, &read))) {
        return false;
      }
      got += read;
      waiting = false;
    }
    return true;
  }

  std::string ErrorText() const override { return error_; }

 private:
  // Returns true only for kOk, so calls can be chained with &&. A success does not clear error_,
  // which keeps the text of the last failure.
  bool Check(const char* call, d2xx::Status status) {
    if (status == d2xx::kOk) return true;
    return Fail(CallFailed(call, status));
  }
  bool Fail(std::string text) {
    error_ = std::move(text);
    return false;
  }

  std::shared_ptr<const Library> library_;
  d2xx::Handle handle_;
  SystemTickCounter own_ticks_;
  TickCounter& ticks_;
  bool bit_bang_ = false;
  std::vector<std::uint8_t> out_;
  std::string error_;
};

}  // namespace

// Lists all matching chips first, then tries them in list order. `*error` is written only when
// nullptr is returned.
std::unique_ptr<FtdiChip> D2xxChips::Open(const FtdiSelector& selector, std::string* error) {
  const std::string wanted = FtdiSelectorText(selector);
  std::string why;
  // Loaded anew for each Open. The local pointer unloads the DLL on return unless a chip has taken
  // it over.
  std::shared_ptr<const Library> library = Load(library_, &why);
  if (!library) {
    *error = "no FTDI device " + wanted + " can be opened: " + why;
    return nullptr;
  }
  DWORD count = 0;
  if (const d2xx::Status status = library->create_device_info_list(&count); status != d2xx::kOk) {
    *error = "no FTDI device " + wanted + " can be opened: the FTDI devices cannot be listed: " +
             CallFailed("FT_CreateDeviceInfoList", status);
    return nullptr;
  }
  std::vector<ListedChip> chips;
  for (DWORD index = 0; index < count; ++index) {
    ListedChip chip;
    char serial[d2xx::kSerialNumberSize] = {};
    char description[d2xx::kDescriptionSize] = {};
    DWORD location = 0;
    d2xx::Handle handle = nullptr;
    // An entry whose details cannot be read is skipped, so it does not keep the others from being
    // found.
    if (library->get_device_info_detail(index, &chip.flags, &chip.type, &chip.id, &location, serial,
                                        description, &handle) != d2xx::kOk) {
      continue;
    }
    // Guarantees a terminator before the buffer is read as a C string.
    serial[sizeof serial - 1] = '\0';
    chip.serial = serial;
    if (Matches(selector, chip) && !chip.serial.empty()) chips.push_back(std::move(chip));
  }
  // Keeps the last failure to open. It is reported only when no COM port was asked for, since a
  // chip that did not open could not be asked whether it has that port.
  std::string open_failure;
  for (ListedChip& chip : chips) {
    // The selector filled in with this chip's own product id and serial, so that messages name the
    // chip tried and not the pattern asked for.
    FtdiSelector found = selector;
    found.product_id = d2xx::ProductOfId(chip.id);
    found.serial = chip.serial;
    d2xx::Handle handle = nullptr;
    const d2xx::Status opened =
        library->open_ex(chip.serial.data(), d2xx::kOpenBySerialNumber, &handle);
    if (opened != d2xx::kOk) {
      open_failure = "cannot open the FTDI device " + FtdiSelectorText(found) + ": " +
                     CallFailed("FT_OpenEx", opened);
      continue;
    }
    if (selector.com_port != 0) {
      // Stays -1, the library's value for no port, unless the call sets it, so a chip without a
      // COM port does not match a request for, say, 12.
      LONG com_port = -1;
      if (library->get_com_port_number(handle, &com_port) != d2xx::kOk ||
          com_port != selector.com_port) {
        // No D2xxChip owns the handle yet, so each way out before the one that makes it must close
        // it here.
        library->close(handle);
        continue;
      }
    }
    // A failure here ends the search instead of moving on to the next chip, because the chip
    // wanted has already been found and opened.
    const d2xx::Status sized =
        library->set_usb_parameters(handle, kInTransferBytes, kOutTransferBytes);
    if (sized != d2xx::kOk) {
      library->close(handle);
      *error = "cannot open the FTDI device " + FtdiSelectorText(found) + ": " +
               CallFailed("FT_SetUSBParameters", sized);
      return nullptr;
    }
    // From here the chip owns the handle and closes it in its destructor.
    return std::make_unique<D2xxChip>(std::move(library), handle, ticks_);
  }
  // A chip that would not open is the likelier reason when there is one.
  *error = !open_failure.empty() && selector.com_port == 0 ? open_failure
                                                           : "no FTDI device " + wanted + " found";
  return nullptr;
}

// Windows' own chips: through the D2XX library, where it is installed.
std::unique_ptr<FtdiChip> SystemFtdiChips::Open(const FtdiSelector& selector, std::string* error) {
  // The temporary D2xxChips may go at once: the chip holds the library itself and, with no clock
  // given, uses its own.
  return D2xxChips().Open(selector, error);
}

}  // namespace orv::platform
