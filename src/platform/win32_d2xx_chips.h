// FTDI chips on Windows through FTDI's D2XX library (ftd2xx.dll), loaded
// when a chip is opened: without the library no chip opens, and the
// message names it.
//
// Open finds the chip in the library's device list by VID:PID (any that
// can bit-bang for product_id 0; an FT232BM/AM, which shares 0403:6001 with
// the FT232R, cannot) and serial, and opens it by its serial number (a chip
// without one cannot be told from another and is passed over). With a COM
// port number it asks each such chip that opens for its COM port and keeps
// the one that has it. An open chip sends IN requests of one packet, so
// that samples reach the library's read queue as they arrive. Transfer
// writes the steps, then reads the samples from that queue as they come,
// for at most kD2xxAnswerTimeoutMs; it drops what an earlier, failed
// transfer left there first, so that no sample is taken for another
// step's. Every failure's text names the library call and its status.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ftdi_chip.h"
#include "platform/tick_counter.h"

namespace orv::platform {

inline constexpr wchar_t kD2xxLibraryName[] = L"ftd2xx.dll";
inline constexpr std::uint32_t kD2xxAnswerTimeoutMs = 1000;

class D2xxChips final : public FtdiChips {
 public:
  // `library`: the DLL's path; empty: ftd2xx.dll from the program's own
  // folder or the system folder, never from the working directory (which
  // the user's files share). `ticks`: the clock a wait for samples is
  // measured on; nullptr: the system's. It must outlive every chip opened.
  explicit D2xxChips(std::wstring library = {}, TickCounter* ticks = nullptr)
      : library_(std::move(library)), ticks_(ticks) {}

  std::unique_ptr<FtdiChip> Open(const FtdiSelector& selector, std::string* error) override;

 private:
  std::wstring library_;
  TickCounter* ticks_;
};

}  // namespace orv::platform
