// The test ftd2xx.dll (test_ftd2xx.h says what it does).
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <type_traits>

#include "platform/win32_d2xx_api.h"
#include "test_ftd2xx/test_ftd2xx.h"

namespace {

namespace d2xx = orv::platform::d2xx;
using orv::testing::TestFtd2xxSetup;

constexpr std::uint32_t kTopRate = 3'000'000;
constexpr std::uint32_t kLeastRate = 183;  // the rate generator's largest divisor
// FT_SetUSBParameters accepts a size only if it is a multiple of this, from one unit up to
// kLargestTransfer, both ends included.
constexpr ULONG kTransferUnit = 64;
constexpr ULONG kLargestTransfer = 65536;

// One open handle: the address of this object is the d2xx::Handle that the caller holds. It keeps
// the serial number and not a pointer to its device, because OrvTestFtd2xxConfigure replaces the
// device list while handles stay open and would leave such a pointer dangling.
struct OpenChip {
  // Looks the device up afresh at each call; nullptr once the current setup no longer lists this
  // serial number.
  const orv::testing::TestFtd2xxDevice* device() const;
  std::string serial;
  std::unique_ptr<orv::platform::FtdiChip> chip;
  std::deque<std::uint8_t> queued;  // samples FT_Read may take
  // Filled by FT_Write with the tail of the newest write; moved behind `queued` by the next
  // successful FT_Write or FT_Purge.
  std::vector<std::uint8_t> late;   // samples still on their way
};

// The library's state, as a D2XX library keeps it for its process: the
// devices and the handles open on them.
struct Library {
  TestFtd2xxSetup setup;
  // Held by pointer so that a handle keeps its address when the vector grows or another chip is
  // erased.
  std::vector<std::unique_ptr<OpenChip>> open;

  // Compares addresses and never dereferences `handle`, so a handle already closed or a null one
  // gives nullptr, which the exports answer with kInvalidHandle.
  OpenChip* Find(d2xx::Handle handle) {
    for (auto& chip : open) {
      if (chip.get() == handle) return chip.get();
    }
    return nullptr;
  }
  // The first match wins if two devices share a serial number. The result points into
  // `setup.devices`, so it must not be kept across a call of OrvTestFtd2xxConfigure.
  const orv::testing::TestFtd2xxDevice* Device(const std::string& serial) const {
    for (const auto& device : setup.devices) {
      if (device.serial == serial) return &device;
    }
    return nullptr;
  }
  bool Fails(const char* call) const { return setup.faults.failing_call == call; }
};

// The function's static is built at the first call and shared by all the exports, which is how
// devices, faults and open handles last from one call to the next.
Library& TheLibrary() {
  static Library library;
  return library;
}

const orv::testing::TestFtd2xxDevice* OpenChip::device() const {
  return TheLibrary().Device(serial);
}

// The planted failure of `call`, or kOk.
d2xx::Status Planted(const char* call) {
  // Callers test this status as a condition, so a planted `failing_status` of 0 would let the call
  // go on as usual.
  return TheLibrary().Fails(call) ? TheLibrary().setup.faults.failing_status : d2xx::kOk;
}

d2xx::Status ChipResult(bool ok) {
  return ok ? d2xx::kOk : d2xx::kIoError;
}

}  // namespace

extern "C" {

// C linkage keeps the exported name equal to the string in kTestFtd2xxConfigure, by which the test
// program looks it up. The setup is copied, so the caller's object may go away afterwards; new
// faults apply from the next call on, also to handles that are already open.
__declspec(dllexport) void OrvTestFtd2xxConfigure(const TestFtd2xxSetup& setup) {
  TheLibrary().setup = setup;
}

__declspec(dllexport) d2xx::Status WINAPI FT_CreateDeviceInfoList(DWORD* count) {
  // A planted fault returns before `*count` is written, so the caller's variable keeps its old
  // value.
  if (d2xx::Status planted = Planted("FT_CreateDeviceInfoList")) return planted;
  *count = static_cast<DWORD>(TheLibrary().setup.devices.size());
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status WINAPI
    FT_GetDeviceInfoDetail(DWORD index, DWORD* flags, DWORD* type, DWORD* id, DWORD* location,
                           void* serial, void* description, d2xx::Handle* handle) {
  // `index` is the position in the configured list. The location reported is that position plus
  // one, so the first device has location 1, and a device that is open also reports its flag and
  // its handle.
  Library& library = TheLibrary();
  if (index >= library.setup.devices.size()) return d2xx::kDeviceNotFound;
  const auto& device = library.setup.devices[index];
  OpenChip* holder = nullptr;
  for (auto& chip : library.open) {
    if (chip->serial == device.serial) holder = chip.get();
  }
  *flags = holder != nullptr ? d2xx::kFlagOpened : 0;
  *type = device.type;
  *id = device.id;
  *location = index + 1;
  // Clearing the whole field and copying at most one byte less than its size leaves a terminating
  // zero even when the serial number is too long and gets cut. The caller's buffer must have the
  // full kSerialNumberSize bytes.
  std::memset(serial, 0, d2xx::kSerialNumberSize);
  std::memcpy(serial, device.serial.data(),
              std::min(device.serial.size(), d2xx::kSerialNumberSize - 1));
  std::memset(description, 0, d2xx::kDescriptionSize);
  // sizeof counts the terminating zero, so 18 bytes are copied for the 17 characters.
  std::memcpy(description, "ORVENTA test chip", sizeof "ORVENTA test chip");
  *handle = holder;
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status WINAPI
    FT_OpenEx(void* argument, DWORD how, d2xx::Handle* handle) {
  if (d2xx::Status planted = Planted("FT_OpenEx")) return planted;
  if (how != d2xx::kOpenBySerialNumber) return d2xx::kNotSupported;
  Library& library = TheLibrary();
  // The caller must pass a zero-terminated string; it is compared whole, so a serial number that
  // FT_GetDeviceInfoDetail had to cut would not be found here.
  const std::string serial(static_cast<const char*>(argument));
  const auto* device = library.Device(serial);
  if (device == nullptr) return d2xx::kDeviceNotFound;
  // One handle for each serial number: a second open is refused until FT_Close has removed the
  // first.
  for (auto& chip : library.open) {
    if (chip->serial == serial) return d2xx::kDeviceNotOpened;
  }
  if (device->chips == nullptr) return d2xx::kDeviceNotOpened;
  orv::platform::FtdiSelector selector;
  selector.vendor_id = d2xx::VendorOfId(device->id);
  selector.product_id = d2xx::ProductOfId(device->id);
  selector.serial = serial;
  std::string error;
  auto open = std::make_unique<OpenChip>();
  open->serial = serial;
  // The text in `error` is dropped, since a D2XX caller gets only a status. If no chip comes back,
  // `open` is destroyed on return and neither `*handle` nor the list changes.
  open->chip = device->chips->Open(selector, &error);
  if (!open->chip) return d2xx::kDeviceNotOpened;
  *handle = open.get();
  // Moving the unique_ptr does not move the OpenChip, so the address just stored in `*handle`
  // stays right.
  library.open.push_back(std::move(open));
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status WINAPI FT_GetComPortNumber(d2xx::Handle handle, LONG* com_port) {
  // A handle can outlive its device's entry in the setup; the port number is then -1, the same as
  // for a device without a COM port.
  OpenChip* chip = TheLibrary().Find(handle);
  if (chip == nullptr) return d2xx::kInvalidHandle;
  *com_port = chip->device() != nullptr ? chip->device()->com_port : -1;
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status WINAPI FT_ResetDevice(d2xx::Handle handle) {
  OpenChip* chip = TheLibrary().Find(handle);
  if (chip == nullptr) return d2xx::kInvalidHandle;
  if (d2xx::Status planted = Planted("FT_ResetDevice")) return planted;
  return ChipResult(chip->chip->Reset());
}

__declspec(dllexport) d2xx::Status WINAPI FT_SetLatencyTimer(d2xx::Handle handle, UCHAR ms) {
  OpenChip* chip = TheLibrary().Find(handle);
  if (chip == nullptr) return d2xx::kInvalidHandle;
  if (d2xx::Status planted = Planted("FT_SetLatencyTimer")) return planted;
  // Checked before the chip is touched: with a least time of 2, a request for 1 ms is refused and
  // the chip keeps its former timer.
  if (ms < TheLibrary().setup.faults.least_latency_ms) return d2xx::kInvalidParameter;
  return ChipResult(chip->chip->SetLatencyTimer(ms));
}

__declspec(dllexport) d2xx::Status WINAPI FT_SetBaudRate(d2xx::Handle handle, ULONG rate) {
  OpenChip* chip = TheLibrary().Find(handle);
  if (chip == nullptr) return d2xx::kInvalidHandle;
  if (d2xx::Status planted = Planted("FT_SetBaudRate")) return planted;
  // Both limits are allowed: 183 and 3,000,000 reach the chip, 182 and 3,000,001 do not.
  if (rate < kLeastRate || rate > kTopRate) return d2xx::kInvalidBaudRate;
  return ChipResult(chip->chip->SetStepRate(rate));
}

__declspec(dllexport) d2xx::Status WINAPI
    FT_SetBitMode(d2xx::Handle handle, UCHAR mask, UCHAR mode) {
  OpenChip* chip = TheLibrary().Find(handle);
  if (chip == nullptr) return d2xx::kInvalidHandle;
  if (d2xx::Status planted = Planted("FT_SetBitMode")) return planted;
  // Only the bit-bang mode uses `mask`; the reset mode ignores it.
  switch (mode) {
    case d2xx::kBitModeSyncBitBang:
      return ChipResult(chip->chip->EnterSyncBitBang(mask));
    case d2xx::kBitModeReset:
      return ChipResult(chip->chip->LeaveBitBang());
    default:
      return d2xx::kNotSupported;
  }
}

__declspec(dllexport) d2xx::Status WINAPI
    FT_SetUSBParameters(d2xx::Handle handle, ULONG in_size, ULONG out_size) {
  if (TheLibrary().Find(handle) == nullptr) return d2xx::kInvalidHandle;
  if (d2xx::Status planted = Planted("FT_SetUSBParameters")) return planted;
  // The sizes are checked but not stored, so they have no effect on later transfers. 64 and 65536
  // pass; 100 fails, as it leaves 36 over a multiple of 64.
  for (ULONG size : {in_size, out_size}) {
    if (size < kTransferUnit || size > kLargestTransfer || size % kTransferUnit != 0) {
      return d2xx::kInvalidParameter;
    }
  }
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status WINAPI
    FT_Write(d2xx::Handle handle, void* bytes, DWORD size, DWORD* written) {
  OpenChip* chip = TheLibrary().Find(handle);
  if (chip == nullptr) return d2xx::kInvalidHandle;
  *written = 0;
  if (d2xx::Status planted = Planted("FT_Write")) return planted;
  // The chip gives one sample for each step, so the buffer has the size of the write.
  std::vector<std::uint8_t> samples(size);
  const auto* steps = static_cast<const std::uint8_t*>(bytes);
  // On failure `*written` stays 0, and both the queued and the late samples are left as they were.
  if (!chip->chip->Transfer({steps, size}, samples)) return d2xx::kIoError;
  // The previous write's late samples must go in first: they are older than the new ones, and the
  // assignment to `late` below overwrites them.
  chip->queued.insert(chip->queued.end(), chip->late.begin(), chip->late.end());
  // With `late_samples` at 3, a write of 10 queues 7 samples and holds back 3; the next write of
  // 10 queues those 3, then 7 of its own. The minimum covers short writes: a write of 2 holds back
  // both.
  const std::size_t late = std::min<std::size_t>(TheLibrary().setup.faults.late_samples, size);
  chip->late.assign(samples.end() - static_cast<std::ptrdiff_t>(late), samples.end());
  chip->queued.insert(chip->queued.end(), samples.begin(),
                      samples.end() - static_cast<std::ptrdiff_t>(late));
  *written = size;
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status WINAPI
    FT_Read(d2xx::Handle handle, void* bytes, DWORD size, DWORD* read) {
  OpenChip* chip = TheLibrary().Find(handle);
  if (chip == nullptr) return d2xx::kInvalidHandle;
  *read = 0;
  if (d2xx::Status planted = Planted("FT_Read")) return planted;
  // Without a time-out the real call would wait for the rest for ever.
  if (size > chip->queued.size()) return d2xx::kInvalidParameter;
  // Samples leave in the order they were queued. The size check above keeps both the copy and the
  // erase within the queue; a read of 0 bytes succeeds and changes nothing.
  std::copy_n(chip->queued.begin(), size, static_cast<std::uint8_t*>(bytes));
  chip->queued.erase(chip->queued.begin(), chip->queued.begin() + size);
  *read = size;
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status WINAPI FT_GetQueueStatus(d2xx::Handle handle, DWORD* rx_bytes) {
  OpenChip* chip = TheLibrary().Find(handle);
  if (chip == nullptr) return d2xx::kInvalidHandle;
  if (d2xx::Status planted = Planted("FT_GetQueueStatus")) return planted;
  *rx_bytes = static_cast<DWORD>(chip->queued.size());
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status WINAPI FT_Purge(d2xx::Handle handle, ULONG what) {
  OpenChip* chip = TheLibrary().Find(handle);
  if (chip == nullptr) return d2xx::kInvalidHandle;
  if (d2xx::Status planted = Planted("FT_Purge")) return planted;
  // At least one of the two purge bits must be set, and no other bit.
  if (what == 0 || (what & ~(d2xx::kPurgeRx | d2xx::kPurgeTx)) != 0) {
    return d2xx::kInvalidParameter;
  }
  // A purge of the transmit side alone keeps the queued samples, yet it still lets the late ones
  // arrive below.
  if ((what & d2xx::kPurgeRx) != 0) chip->queued.clear();
  // Samples still on their way arrive after it.
  chip->queued.insert(chip->queued.end(), chip->late.begin(), chip->late.end());
  // Without this the next write would queue the same samples a second time.
  chip->late.clear();
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status WINAPI FT_Close(d2xx::Handle handle) {
  auto& open = TheLibrary().open;
  const auto it = std::find_if(open.begin(), open.end(),
                               [&](const auto& chip) { return chip.get() == handle; });
  if (it == open.end()) return d2xx::kInvalidHandle;
  // Destroys the OpenChip with its chip, its queued samples and its late ones; from here on the
  // handle is answered with kInvalidHandle.
  open.erase(it);
  return d2xx::kOk;
}

}  // extern "C"

// The exports have the types the program's declarations give them.
static_assert(std::is_same_v<decltype(&FT_CreateDeviceInfoList), d2xx::CreateDeviceInfoList>);
static_assert(std::is_same_v<decltype(&FT_GetDeviceInfoDetail), d2xx::GetDeviceInfoDetail>);
static_assert(std::is_same_v<decltype(&FT_OpenEx), d2xx::OpenEx>);
static_assert(std::is_same_v<decltype(&FT_GetComPortNumber), d2xx::GetComPortNumber>);
static_assert(std::is_same_v<decltype(&FT_ResetDevice), d2xx::ResetDevice>);
static_assert(std::is_same_v<decltype(&FT_SetLatencyTimer), d2xx::SetLatencyTimer>);
static_assert(std::is_same_v<decltype(&FT_SetBaudRate), d2xx::SetBaudRate>);
static_assert(std::is_same_v<decltype(&FT_SetBitMode), d2xx::SetBitMode>);
static_assert(std::is_same_v<decltype(&FT_SetUSBParameters), d2xx::SetUsbParameters>);
static_assert(std::is_same_v<decltype(&FT_Write), d2xx::Write>);
static_assert(std::is_same_v<decltype(&FT_Read), d2xx::Read>);
static_assert(std::is_same_v<decltype(&FT_GetQueueStatus), d2xx::GetQueueStatus>);
static_assert(std::is_same_v<decltype(&FT_Purge), d2xx::Purge>);
static_assert(std::is_same_v<decltype(&FT_Close), d2xx::Close>);
// The loader casts the address from GetProcAddress to this type unchecked, so a differing
// signature has to stop the build here.
static_assert(std::is_same_v<decltype(&OrvTestFtd2xxConfigure), orv::testing::TestFtd2xxConfigure>);
