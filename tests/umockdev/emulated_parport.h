// A ppdev device node (/dev/parport0) of a umockdev testbed whose ioctls the
// emulated parallel adapter answers, as the kernel's ppdev would: PPGETMODES
// at any time; PPCLAIM and PPRELEASE; the register ioctls (PPRDATA,
// PPWDATA, PPRSTATUS, PPRCONTROL, PPWCONTROL, PPDATADIR) only while the
// descriptor has claimed the port (EINVAL otherwise, as ppdev answers).
// Closing a descriptor that holds the claim releases it.
//
// umockdev answers the ioctls on a worker thread while the calling thread
// waits in ioctl(); the adapter is only touched while the program is inside
// an ioctl.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sim/emulated_ports.h"
#include "umockdev/umockdev_testbed.h"

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;

namespace orv::testing {

class EmulatedParport {
 public:
  // `dev_node` ("/dev/parport0") must be a node of `testbed`. Until an
  // adapter is attached the register ioctls fail with EIO.
  EmulatedParport(UmockdevTestbed& testbed, const std::string& dev_node);
  ~EmulatedParport();
  EmulatedParport(const EmulatedParport&) = delete;
  EmulatedParport& operator=(const EmulatedParport&) = delete;

  // The adapter (at `base`) behind the port's registers; it must outlive
  // this object.
  void Attach(sim::EmulatedParallelPort& adapter, std::uint16_t base = 0x378);

  // "claim" and "release" in the order the port saw them ("release" too
  // when a claiming descriptor was closed).
  std::vector<std::string> claims() const;
  bool claimed() const;
  // Register ioctls answered so far.
  std::uint64_t register_ioctls() const;

 private:
  static int OnIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
  static void OnConnected(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
  static void OnConnectionChanged(UMockdevIoctlClient* client, void* spec, void* self);
  // The result of one ioctl, with errno in *error.
  int Answer(UMockdevIoctlClient* client, int* error);

  UmockdevTestbed& testbed_;
  std::string dev_node_;
  sim::EmulatedParallelPort* adapter_ = nullptr;
  std::uint16_t base_ = 0;
  UMockdevIoctlBase* handler_;
  mutable std::mutex mutex_;
  bool detached_ = false;
  std::set<UMockdevIoctlClient*> claiming_;
  std::vector<std::string> claims_;
  std::uint64_t register_ioctls_ = 0;
};

}  // namespace orv::testing
