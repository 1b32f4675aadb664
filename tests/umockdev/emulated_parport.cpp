/*
 * Turns ppdev ioctls into register reads and writes on an emulated parallel adapter. umockdev's
 * signals come in through OnConnected and OnIoctl; OnIoctl has Answer work out the result and
 * hands it back to the client, while OnConnectionChanged turns a closed descriptor into a release
 * of its claim. A client must claim the port before its register requests reach the adapter, and
 * Attach must have supplied that adapter. One mutex guards the claims, their log, the counter and
 * the adapter pointer, since the signals arrive on another thread than the test's own calls.
 */
#include "umockdev/emulated_parport.h"

#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <cerrno>
#include <cstring>

namespace orv::testing {
namespace {

// The control register's bit for the data direction: set means reverse. Only PPDATADIR may change
// it; the control ioctls hide it and preserve it.
constexpr std::uint8_t kDirectionBit = 0x20;
// With the base at 0x378 the control register is at 0x37A.
constexpr std::uint16_t kControlOffset = 2;

// The ioctl's argument of `size` bytes, or nullptr.
UMockdevIoctlData* Argument(UMockdevIoctlClient* client, std::size_t size) {
  // The result's `data` is a local copy of the program's memory; umockdev writes changes to it
  // back when the ioctl is completed.
  return umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, nullptr);
}

}  // namespace

EmulatedParport::EmulatedParport(UmockdevTestbed& testbed, const std::string& dev_node)
    : testbed_(testbed), dev_node_(dev_node), handler_(umockdev_ioctl_base_new()) {
  // Both signals are connected before the handler is attached to the node, so that no client can
  // arrive unnoticed.
  g_signal_connect_data(handler_, "handle-ioctl", reinterpret_cast<GCallback>(&OnIoctl), this,
                        nullptr, static_cast<GConnectFlags>(0));
  g_signal_connect_data(handler_, "client-connected", reinterpret_cast<GCallback>(&OnConnected),
                        this, nullptr, static_cast<GConnectFlags>(0));
  umockdev_testbed_attach_ioctl(testbed_.get(), dev_node_.c_str(), handler_, nullptr);
}

EmulatedParport::~EmulatedParport() {
  {
    // The lock is released again before the detach, so a handler that is waiting for it on the
    // worker thread can go on and finish with EIO.
    std::lock_guard<std::mutex> lock(mutex_);
    detached_ = true;
  }
  umockdev_testbed_detach_ioctl(testbed_.get(), dev_node_.c_str(), nullptr);
  g_object_unref(handler_);
}

void EmulatedParport::Attach(sim::EmulatedParallelPort& adapter, std::uint16_t base) {
  std::lock_guard<std::mutex> lock(mutex_);
  adapter_ = &adapter;
  base_ = base;
}

std::vector<std::string> EmulatedParport::claims() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return claims_;
}

bool EmulatedParport::claimed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !claiming_.empty();
}

std::uint64_t EmulatedParport::register_ioctls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return register_ioctls_;
}

void EmulatedParport::OnConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  // A close is seen only through this property of the client, so each client is watched from the
  // moment it connects.
  g_signal_connect_data(client, "notify::connected",
                        reinterpret_cast<GCallback>(&OnConnectionChanged), self, nullptr,
                        static_cast<GConnectFlags>(0));
}

void EmulatedParport::OnConnectionChanged(UMockdevIoctlClient* client, void*, void* self) {
  if (umockdev_ioctl_client_get_connected(client) != FALSE) return;
  auto* port = static_cast<EmulatedParport*>(self);
  std::lock_guard<std::mutex> lock(port->mutex_);
  // The erase counts 1 only if the client still held the claim, so a program that sends PPRELEASE
  // and then closes logs a single "release".
  if (port->claiming_.erase(client) > 0) port->claims_.emplace_back("release");
}

int EmulatedParport::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  auto* port = static_cast<EmulatedParport*>(self);
  int error = 0;
  const int result = port->Answer(client, &error);
  umockdev_ioctl_client_complete(client, result, error);
  // TRUE tells umockdev that the request has been dealt with; Answer itself never completes the
  // client, so that happens exactly once, above.
  return TRUE;
}

int EmulatedParport::Answer(UMockdevIoctlClient* client, int* error) {
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  std::lock_guard<std::mutex> lock(mutex_);
  auto fail = [error](int code) {
    *error = code;
    return -1;
  };
  if (detached_) return fail(EIO);
  // Comes before the check of the claim, because this request is allowed without one.
  if (request == PPGETMODES) {
    UMockdevIoctlData* modes = Argument(client, sizeof(unsigned int));
    if (modes == nullptr) return fail(EFAULT);
    const unsigned int value = PARPORT_MODE_PCSPP;
    std::memcpy(modes->data, &value, sizeof value);
    return 0;
  }
  const bool holds = claiming_.count(client) > 0;
  if (request == PPCLAIM || request == PPRELEASE) {
    // Refuses both misuses at once: a claim by a client that holds the port (both sides true) and
    // a release by one that does not (both false).
    if (holds == (request == PPCLAIM)) return fail(EINVAL);
    if (request == PPCLAIM) {
      claiming_.insert(client);
    } else {
      claiming_.erase(client);
    }
    claims_.emplace_back(request == PPCLAIM ? "claim" : "release");
    return 0;
  }
  if (!holds) return fail(EINVAL);  // "claim the port first"
  if (adapter_ == nullptr) return fail(EIO);
  sim::EmulatedParallelPort& adapter = *adapter_;
  ++register_ioctls_;
  // PPDATADIR passes an int, the other register requests a single byte.
  const std::size_t size = request == PPDATADIR ? sizeof(int) : sizeof(unsigned char);
  UMockdevIoctlData* arg = Argument(client, size);
  if (arg == nullptr) return fail(EFAULT);
  const std::uint16_t control_address = static_cast<std::uint16_t>(base_ + kControlOffset);
  unsigned char byte = 0;
  std::memcpy(&byte, arg->data, sizeof byte);
  switch (request) {
    case PPRDATA:
      // A 16-bit read at the base gives the data register in the low byte and the status register
      // in the high one: 0x7F55 means data 0x55 and status 0x7F.
      byte = static_cast<unsigned char>(adapter.In16(base_) & 0xFF);
      break;
    case PPRSTATUS:
      byte = static_cast<unsigned char>(adapter.In16(base_) >> 8);
      break;
    case PPRCONTROL:
      byte = static_cast<unsigned char>(adapter.In16(control_address) & ~kDirectionBit);
      break;
    case PPWDATA:
      adapter.Out8(base_, byte);
      return 0;
    case PPWCONTROL: {
      // The direction in force wins over the caller's bit: writing 0x2C while the port drives
      // forward puts 0x0C in the register.
      const auto direction = static_cast<std::uint8_t>(adapter.control_register() & kDirectionBit);
      adapter.Out8(control_address, static_cast<std::uint8_t>((byte & ~kDirectionBit) | direction));
      return 0;
    }
    case PPDATADIR: {
      int reverse = 0;
      // Read again as a whole int, since the byte taken above would miss a value such as 0x100,
      // which also means reverse.
      std::memcpy(&reverse, arg->data, sizeof reverse);
      const auto control = static_cast<std::uint8_t>(adapter.control_register() & ~kDirectionBit);
      adapter.Out8(control_address,
                   static_cast<std::uint8_t>(control | (reverse != 0 ? kDirectionBit : 0)));
      return 0;
    }
    default:
      return fail(ENOTTY);
  }
  // Only the three read requests get here; the writes have returned already and leave the argument
  // untouched.
  std::memcpy(arg->data, &byte, sizeof byte);
  return 0;
}

}  // namespace orv::testing
