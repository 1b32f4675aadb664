// A tty device node of a umockdev testbed whose modem-control ioctls the
// emulated serial adapter answers, as a serial driver would: TIOCMBIS,
// TIOCMBIC and TIOCMSET set DTR and RTS, TIOCMGET reads them with CTS
// (the controller's data line) and DSR (the adapter's loop-back of DTR),
// TIOCSBRK and TIOCCBRK set and clear the break. Each of them is one
// access to the adapter, so each advances the emulator's virtual clock.
// Every other ioctl runs on the pseudo-terminal behind the node, so termios,
// TIOCEXCL and flock() behave as on a terminal.
//
// umockdev answers the ioctls on a worker thread while the calling thread
// waits in ioctl(); the adapter is only touched there while the program is
// inside an ioctl, or when the program opens or closes the node.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "sim/emulated_ports.h"
#include "umockdev/umockdev_testbed.h"

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;

namespace orv::testing {

class EmulatedTty {
 public:
  // `dev_node` ("/dev/ttyUSB0") must be a node of `testbed`. The adapter
  // must outlive this object; close the program's port before destroying it.
  EmulatedTty(UmockdevTestbed& testbed, const std::string& dev_node, sim::SerialAdapter& adapter);
  ~EmulatedTty();
  EmulatedTty(const EmulatedTty&) = delete;
  EmulatedTty& operator=(const EmulatedTty&) = delete;

  // Modem-control ioctls answered so far (each one adapter access).
  std::uint64_t modem_ioctls() const;
  // From the `count`-th modem-control ioctl on (counted from the first one,
  // as modem_ioctls() counts them), each fails with `error_number`, as on a
  // device that went away; refused_ioctls() counts them.
  void FailFrom(std::uint64_t count, int error_number);
  std::uint64_t refused_ioctls() const;

 private:
  static int OnIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
  static void OnConnected(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
  static void OnConnectionChanged(UMockdevIoctlClient* client, void* spec, void* self);
  // Answers one modem-control ioctl; false for any other request.
  bool AnswerModemIoctl(UMockdevIoctlClient* client);

  UmockdevTestbed& testbed_;
  std::string dev_node_;
  sim::SerialAdapter& adapter_;
  UMockdevIoctlBase* handler_;
  mutable std::mutex mutex_;
  bool detached_ = false;
  // One open port of the adapter for each open descriptor of the node.
  std::map<UMockdevIoctlClient*, std::unique_ptr<sim::EmulatedSerialPort>> open_;
  std::uint64_t modem_ioctls_ = 0;
  std::uint64_t fail_from_ = UINT64_MAX;
  int fail_errno_ = 0;
  std::uint64_t refused_ioctls_ = 0;
};

}  // namespace orv::testing
