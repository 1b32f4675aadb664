// An FT232R cable on the USB bus of a umockdev testbed: its sysfs device
// (ids, serial number, descriptors) and its usbdevfs node
// /dev/bus/usb/001/002, whose ioctls an emulated chip
// (sim::Ft232rUsbDevice) answers, so that libusb and libftdi run unchanged
// above it: URBs on endpoint 0 and the bulk endpoints, interface claims,
// and the kernel's serial driver (ftdi_sio), attached until a program
// detaches it and again once it reconnects it.
//
// umockdev answers the ioctls on a worker thread while the program waits in
// ioctl(); the chip is only touched there, or while the program is not
// inside a libusb call. umockdev's node always polls ready, so libusb's
// event loop never sleeps in poll(): a reap that finds nothing right after
// one that found nothing is the program waiting, and the emulated clock
// moves on to the next completion (sim::Ft232rUsbDevice::Reap).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sim/ft232r_usb_device.h"
#include "umockdev/umockdev_testbed.h"

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

namespace orv::testing {

inline constexpr const char* kUsbFt232rNode = "/dev/bus/usb/001/002";

class UsbFt232rNode {
 public:
  // Adds the cable to `testbed`; `chip` must outlive this object.
  UsbFt232rNode(UmockdevTestbed& testbed, sim::Ft232rUsbDevice& chip);
  ~UsbFt232rNode();
  UsbFt232rNode(const UsbFt232rNode&) = delete;
  UsbFt232rNode& operator=(const UsbFt232rNode&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The serial driver holds the interface (its tty exists).
  bool serial_driver_attached() const;
  // "detach" and "attach" of the serial driver, in order.
  std::vector<std::string> driver_changes() const;
  // Requests the node does not know (none, for libusb as it is used here).
  std::vector<unsigned long> unknown_requests() const;
  // Reaps that found nothing and made the clock move on (the program waited).
  std::uint64_t waits() const;

 private:
  struct Flying {
    UMockdevIoctlData* urb = nullptr;     // the client's usbdevfs_urb, resolved
    UMockdevIoctlData* buffer = nullptr;  // its buffer, resolved
    bool control = false;
  };
  static int OnIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
  // Answers one request; returns the errno to fail it with, 0 for success.
  int Answer(UMockdevIoctlClient* client, unsigned long request);
  int Submit(UMockdevIoctlData* arg);
  int Reap(UMockdevIoctlData* arg);
  int Discard(UMockdevIoctlData* arg);
  int DriverRequest(UMockdevIoctlData* arg);
  void Detach();

  UmockdevTestbed& testbed_;
  sim::Ft232rUsbDevice& chip_;
  UMockdevIoctlBase* handler_;
  std::string error_;
  mutable std::mutex mutex_;
  std::map<std::uint64_t, Flying> flying_;  // by the client's URB address
  bool last_reap_empty_ = false;
  bool driver_attached_ = true;
  bool claimed_ = false;
  std::vector<std::string> driver_changes_;
  std::vector<unsigned long> unknown_requests_;
  std::uint64_t waits_ = 0;
};

}  // namespace orv::testing
