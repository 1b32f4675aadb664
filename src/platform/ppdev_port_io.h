// The parallel port through Linux ppdev: 0x378, 0x278 and 0x3BC are
// /dev/parport0, 1 and 2; data, status and control registers.
//
// Register access by address: base+0 data (PPWDATA / PPRDATA), base+1
// status (PPRSTATUS, read only), base+2 control (PPRCONTROL / PPWCONTROL;
// its bit 5, the data direction, through PPDATADIR when it changes). Every
// register access is one ioctl; a 16-bit read is the register at the address
// in the low byte and the one above it in the high byte, so a read at the
// base gives data | status << 8 (the ACK input, status bit 6, is bit 14).
// An address of no port, or of a port that cannot be opened, reads 0xFF per
// byte and ignores writes, as an empty bus would.
//
// A device is opened and claimed (PPCLAIM) at the first access to one of
// its registers and kept until Release, so a printer keeps the port while
// the program works on a serial one. PPCLAIM waits while another program
// has claimed the port.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/port_io.h"

namespace orv::platform {

enum class ParallelRegister { kData, kStatus, kControl };

struct PpdevRegister {
  int device = 0;  // n of /dev/parportn
  ParallelRegister reg = ParallelRegister::kData;
  bool operator==(const PpdevRegister&) const = default;
};

inline constexpr int kPpdevDevices = 3;

// The device and register an I/O address reaches, or none.
std::optional<PpdevRegister> PpdevRegisterAt(std::uint16_t address);
// "<device_dir>/parport<n>".
std::string PpdevDevicePath(const std::string& device_dir, int device);

class PpdevPortIo final : public PortIo {
 public:
  // nullptr when no parallel port can be reached: none of parport0..2
  // opens and answers as a parallel port (PPGETMODES). Finding that out
  // claims nothing.
  static std::unique_ptr<PortIo> OpenIfAvailable();
  // The same with the devices looked up in `device_dir` instead of /dev.
  static std::unique_ptr<PortIo> OpenIfAvailable(const std::string& device_dir);

  ~PpdevPortIo() override;
  PpdevPortIo(const PpdevPortIo&) = delete;
  PpdevPortIo& operator=(const PpdevPortIo&) = delete;

  void Out8(std::uint16_t address, std::uint8_t value) override;
  std::uint16_t In16(std::uint16_t address) override;
  // The data register receives the low byte.
  void WritePortUshort(std::uint16_t address, std::uint16_t value) override;
  // The same value as In16.
  std::uint32_t ReadPortUlong(std::uint16_t address) override;
  // Releases and closes every claimed device.
  void Release() override;

 private:
  struct Device {
    int fd = -1;
    bool tried = false;
    std::optional<bool> reverse;  // data direction as last set
  };

  explicit PpdevPortIo(std::string device_dir) : device_dir_(std::move(device_dir)) {}
  // The claimed device, opened on first use after a release; nullptr if it
  // cannot be.
  Device* Claimed(int device);
  std::uint8_t Read8(std::uint16_t address);
  void Write8(std::uint16_t address, std::uint8_t value);

  std::string device_dir_;
  std::array<Device, kPpdevDevices> devices_;
};

}  // namespace orv::platform
