// The test stand-in for FTDI's D2XX library: a DLL of our own named
// ftd2xx.dll, built by the cross toolchain, whose D2XX calls drive the FTDI
// chips a test hands it (the emulated FT232R, on the test's virtual clock).
//
// It lists the devices it was given; FT_OpenEx opens one by its serial
// number through its FtdiChips; FT_ResetDevice, FT_SetLatencyTimer,
// FT_SetBaudRate (the step rate) and FT_SetBitMode (0x04 with its mask, or
// 0x00) are the chip's own calls; FT_Write runs the steps on the chip and
// queues their samples, which FT_GetQueueStatus counts and FT_Read takes.
// The calls that only the library's driver sees (FT_Purge,
// FT_SetUSBParameters, FT_GetQueueStatus, FT_Read) cost no emulated time,
// so a session through it gives the chip the very steps, at the very
// times, that the chip gets from the program directly. It refuses what a
// real FT232R or library would refuse or wait forever for: other bit
// modes, other open flags, transfer sizes that are no multiple of 64, a
// rate beyond 3 MHz, an FT_Read of more than is queued.
//
// Besides the D2XX calls it exports kTestFtd2xxConfigure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ftdi_chip.h"

namespace orv::testing {

inline constexpr std::uint32_t kTestFt232rId = 0x04036001;  // VID above PID
inline constexpr std::uint32_t kTestTypeFt232bm = 0;        // the library's device types
inline constexpr std::uint32_t kTestTypeFt232r = 5;

struct TestFtd2xxDevice {
  std::uint32_t id = kTestFt232rId;
  std::uint32_t type = kTestTypeFt232r;
  std::string serial = {};
  long com_port = -1;                    // -1: none
  platform::FtdiChips* chips = nullptr;  // opens it; nullptr: every open fails
};

// Faults planted in the library, one at a time.
struct TestFtd2xxFaults {
  // This call ("FT_Write") returns `failing_status` every time.
  std::string failing_call = {};
  unsigned long failing_status = 4;  // FT_IO_ERROR
  // The last this many samples of each write are late: they arrive only
  // after the next FT_Purge, or with the next write.
  std::size_t late_samples = 0;
  // FT_SetLatencyTimer refuses shorter times, as D2XX's guide allows.
  std::uint8_t least_latency_ms = 1;
};

struct TestFtd2xxSetup {
  std::vector<TestFtd2xxDevice> devices = {};
  TestFtd2xxFaults faults = {};
};

// Replaces the library's devices and faults; open handles stay open.
using TestFtd2xxConfigure = void (*)(const TestFtd2xxSetup& setup);
inline constexpr char kTestFtd2xxConfigure[] = "OrvTestFtd2xxConfigure";

}  // namespace orv::testing
