// FTDI's D2XX library (ftd2xx.dll, which FTDI's Windows driver installs) as
// this program calls it: the few functions the bit-bang backend needs,
// declared after FTDI's D2XX programmer's guide. The library is loaded at
// run time, so these are the types of the pointers GetProcAddress gives;
// every function returns a Status.
#pragma once

#include <windows.h>

#include <cstdint>

namespace orv::platform::d2xx {

using Handle = void*;
using Status = ULONG;

// The library's status codes, in its order.
enum : Status {
  kOk = 0,
  kInvalidHandle,
  kDeviceNotFound,
  kDeviceNotOpened,
  kIoError,
  kInsufficientResources,
  kInvalidParameter,
  kInvalidBaudRate,
  kDeviceNotOpenedForErase,
  kDeviceNotOpenedForWrite,
  kFailedToWriteDevice,
  kEepromReadFailed,
  kEepromWriteFailed,
  kEepromEraseFailed,
  kEepromNotPresent,
  kEepromNotProgrammed,
  kInvalidArgs,
  kNotSupported,
  kOtherError,
  kDeviceListNotReady,
};

// The library's own name of a status ("FT_IO_ERROR"), or a text saying
// it is one this program does not know.
const char* StatusName(Status status);

inline constexpr DWORD kOpenBySerialNumber = 1;  // OpenEx: the argument is the serial
inline constexpr DWORD kFlagOpened = 1;          // GetDeviceInfoDetail: open somewhere
inline constexpr ULONG kPurgeRx = 1;
inline constexpr ULONG kPurgeTx = 2;
inline constexpr UCHAR kBitModeReset = 0x00;        // back to the UART
inline constexpr UCHAR kBitModeSyncBitBang = 0x04;  // synchronous bit-bang
// GetDeviceInfoDetail's buffers, with their terminating NUL.
inline constexpr std::size_t kSerialNumberSize = 16;
inline constexpr std::size_t kDescriptionSize = 64;
// A device's id is its USB vendor id above its product id.
inline constexpr std::uint16_t VendorOfId(DWORD id) {
  return static_cast<std::uint16_t>(id >> 16);
}
inline constexpr std::uint16_t ProductOfId(DWORD id) {
  return static_cast<std::uint16_t>(id & 0xFFFF);
}

using CreateDeviceInfoList = Status(WINAPI*)(DWORD* count);
using GetDeviceInfoDetail = Status(WINAPI*)(DWORD index, DWORD* flags, DWORD* type, DWORD* id,
                                            DWORD* location, void* serial_number, void* description,
                                            Handle* handle);
using OpenEx = Status(WINAPI*)(void* argument, DWORD how, Handle* handle);
using GetComPortNumber = Status(WINAPI*)(Handle handle, LONG* com_port);  // -1: none
using ResetDevice = Status(WINAPI*)(Handle handle);
using SetLatencyTimer = Status(WINAPI*)(Handle handle, UCHAR ms);
using SetBaudRate = Status(WINAPI*)(Handle handle, ULONG rate);
using SetBitMode = Status(WINAPI*)(Handle handle, UCHAR output_mask, UCHAR mode);
using SetUsbParameters = Status(WINAPI*)(Handle handle, ULONG in_size, ULONG out_size);
using Write = Status(WINAPI*)(Handle handle, void* bytes, DWORD size, DWORD* written);
using Read = Status(WINAPI*)(Handle handle, void* bytes, DWORD size, DWORD* read);
using GetQueueStatus = Status(WINAPI*)(Handle handle, DWORD* rx_bytes);
using Purge = Status(WINAPI*)(Handle handle, ULONG what);
using Close = Status(WINAPI*)(Handle handle);

}  // namespace orv::platform::d2xx
