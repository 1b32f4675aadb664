/*
 * Turns reads and writes of parallel port addresses into ppdev ioctls. An access first maps its
 * address to a device and register, then asks Claimed for the open descriptor, which is kept in
 * that device's slot until Release resets it. Read8 and Write8 do the real work and the wider
 * calls are built on them. Failures are not reported to the caller: a read gives 0xFF and a write
 * is dropped.
 */
#include "platform/ppdev_port_io.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

namespace orv::platform {
namespace {

// Base address of /dev/parport0, 1 and 2.
constexpr std::array<std::uint16_t, kPpdevDevices> kBases{0x378, 0x278, 0x3BC};
constexpr std::uint8_t kDirectionBit = 0x20;
constexpr std::uint8_t kEmptyBus = 0xFF;

// A node that opens and tells its modes is a parallel port; asking claims
// nothing.
bool AnswersAsParallelPort(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned int modes = 0;
  const bool answers = ::ioctl(fd, PPGETMODES, &modes) == 0;
  ::close(fd);
  return answers;
}

int OpenClaimed(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return -1;
  // A failed claim must close the descriptor here, since the caller gets only -1 and could not.
  if (::ioctl(fd, PPCLAIM) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<PpdevRegister> PpdevRegisterAt(std::uint16_t address) {
  for (int device = 0; device < kPpdevDevices; ++device) {
    const auto base = kBases[static_cast<std::size_t>(device)];
    if (address < base || address > base + 2) continue;
    // The order matches the offsets from the base: 0x379 is 0x378 + 1, so it gives device 0 and
    // kStatus, while 0x37B lies past base + 2 and matches no device.
    constexpr std::array kRegisters{ParallelRegister::kData, ParallelRegister::kStatus,
                                    ParallelRegister::kControl};
    return PpdevRegister{device, kRegisters[static_cast<std::size_t>(address - base)]};
  }
  return std::nullopt;
}

std::string PpdevDevicePath(const std::string& device_dir, int device) {
  return device_dir + "/parport" + std::to_string(device);
}

std::unique_ptr<PortIo> PpdevPortIo::OpenIfAvailable() {
  return OpenIfAvailable("/dev");
}

std::unique_ptr<PortIo> PpdevPortIo::OpenIfAvailable(const std::string& device_dir) {
  for (int device = 0; device < kPpdevDevices; ++device) {
    // One answering device is enough. The probe's descriptor is already closed again, so a later
    // claim can still fail; Claimed deals with that per device.
    if (AnswersAsParallelPort(PpdevDevicePath(device_dir, device))) {
      return std::unique_ptr<PortIo>(new PpdevPortIo(device_dir));
    }
  }
  return nullptr;
}

PpdevPortIo::~PpdevPortIo() {
  Release();
}

void PpdevPortIo::Release() {
  for (Device& device : devices_) {
    if (device.fd >= 0) {
      ::ioctl(device.fd, PPRELEASE);
      ::close(device.fd);
    }
    // Clearing the whole slot also forgets `tried` and the direction, so the next access opens the
    // device afresh and the next control write sets the direction again. A second Release finds fd
    // -1 and does nothing.
    device = Device{};
  }
}

PpdevPortIo::Device* PpdevPortIo::Claimed(int device) {
  Device& d = devices_[static_cast<std::size_t>(device)];
  if (!d.tried) {
    // Set before the attempt, so a device that cannot be opened or claimed costs one try, not one
    // per access, until Release.
    d.tried = true;
    d.fd = OpenClaimed(PpdevDevicePath(device_dir_, device));
  }
  return d.fd >= 0 ? &d : nullptr;
}

std::uint8_t PpdevPortIo::Read8(std::uint16_t address) {
  const auto at = PpdevRegisterAt(address);
  Device* device = at ? Claimed(at->device) : nullptr;
  if (device == nullptr) return kEmptyBus;
  unsigned char value = kEmptyBus;
  switch (at->reg) {
    case ParallelRegister::kData:
      if (::ioctl(device->fd, PPRDATA, &value) != 0) return kEmptyBus;
      return value;
    case ParallelRegister::kStatus:
      if (::ioctl(device->fd, PPRSTATUS, &value) != 0) return kEmptyBus;
      return value;
    case ParallelRegister::kControl:
      if (::ioctl(device->fd, PPRCONTROL, &value) != 0) return kEmptyBus;
      // ppdev does not report the direction bit: show it as last set.
      if (device->reverse) {
        value = static_cast<unsigned char>(*device->reverse ? (value | kDirectionBit)
                                                            : (value & ~kDirectionBit));
      }
      return value;
  }
  return kEmptyBus;
}

void PpdevPortIo::Write8(std::uint16_t address, std::uint8_t value) {
  const auto at = PpdevRegisterAt(address);
  Device* device = at ? Claimed(at->device) : nullptr;
  if (device == nullptr) return;
  unsigned char byte = value;
  switch (at->reg) {
    case ParallelRegister::kData:
      ::ioctl(device->fd, PPWDATA, &byte);
      return;
    case ParallelRegister::kStatus:
      return;  // read only
    case ParallelRegister::kControl: {
      // ppdev sets the direction on its own; only a change costs the call.
      const bool reverse = (value & kDirectionBit) != 0;
      // An empty `reverse` differs from both true and false, so the first control write after a
      // claim sets the direction even when it is forward. It is remembered only on success, so a
      // failed PPDATADIR is tried again at the next control write.
      if (device->reverse != reverse) {
        int direction = reverse ? 1 : 0;
        if (::ioctl(device->fd, PPDATADIR, &direction) == 0) device->reverse = reverse;
      }
      // The direction bit has gone through PPDATADIR and is stripped here: 0x2C selects reverse
      // and writes 0x0C.
      byte = static_cast<unsigned char>(value & ~kDirectionBit);
      ::ioctl(device->fd, PPWCONTROL, &byte);
      return;
    }
  }
}

void PpdevPortIo::Out8(std::uint16_t address, std::uint8_t value) {
  Write8(address, value);
}

std::uint16_t PpdevPortIo::In16(std::uint16_t address) {
  const std::uint8_t low = Read8(address);
  const auto next = static_cast<std::uint16_t>(address + 1);
  // With data 0x55 and status 0xDF, a read at 0x378 gives 0xDF55. At 0x37A the next address is no
  // register, so the high byte is 0xFF.
  const std::uint8_t high = PpdevRegisterAt(next) ? Read8(next) : kEmptyBus;
  return static_cast<std::uint16_t>(low | (high << 8));
}

void PpdevPortIo::WritePortUshort(std::uint16_t address, std::uint16_t value) {
  // The high byte is dropped: 0x1234 writes 0x34 to the addressed register and leaves the next one
  // alone.
  Write8(address, static_cast<std::uint8_t>(value & 0xFF));
}

std::uint32_t PpdevPortIo::ReadPortUlong(std::uint16_t address) {
  return In16(address);
}

}  // namespace orv::platform
