/*
 * Turns a D2XX status code into the library's own name for it. The code is the index into the
 * table, so the names must stand in the order of the Status enum: kIoError is 4 and finds
 * "FT_IO_ERROR".
 */
#include "platform/win32_d2xx_api.h"

#include <array>

namespace orv::platform::d2xx {

const char* StatusName(Status status) {
  static constexpr std::array kNames{
      "FT_OK",
      "FT_INVALID_HANDLE",
      "FT_DEVICE_NOT_FOUND",
      "FT_DEVICE_NOT_OPENED",
      "FT_IO_ERROR",
      "FT_INSUFFICIENT_RESOURCES",
      "FT_INVALID_PARAMETER",
      "FT_INVALID_BAUD_RATE",
      "FT_DEVICE_NOT_OPENED_FOR_ERASE",
      "FT_DEVICE_NOT_OPENED_FOR_WRITE",
      "FT_FAILED_TO_WRITE_DEVICE",
      "FT_EEPROM_READ_FAILED",
      "FT_EEPROM_WRITE_FAILED",
      "FT_EEPROM_ERASE_FAILED",
      "FT_EEPROM_NOT_PRESENT",
      "FT_EEPROM_NOT_PROGRAMMED",
      "FT_INVALID_ARGS",
      "FT_NOT_SUPPORTED",
      "FT_OTHER_ERROR",
      "FT_DEVICE_LIST_NOT_READY",
  };
  // Notices a missing or extra name, but not two swapped ones.
  static_assert(kNames.size() == kDeviceListNotReady + 1);
  return status < kNames.size() ? kNames[status] : "an FT status unknown to this program";
}

}  // namespace orv::platform::d2xx
