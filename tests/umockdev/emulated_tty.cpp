/*
 * Gives each open descriptor of a tty node its own emulated serial port on one shared adapter.
 * OnConnected creates the port and OnConnectionChanged destroys it when the descriptor closes. In
 * between, OnIoctl offers each request to AnswerModemIoctl, which drives the port for
 * modem-control and break requests and completes the client itself; whatever it declines is
 * executed on the pseudo-terminal. The open ports, the counters and the planted failure share one
 * mutex, as the signals arrive on umockdev's worker thread.
 */
#include "umockdev/emulated_tty.h"

#include <sys/ioctl.h>
#include <umockdev.h>

#include <cerrno>
#include <cstring>

namespace orv::testing {
namespace {

using platform::LineEscape;

// The modem-control ioctls that carry an int of line bits.
bool TakesLineBits(unsigned long request) {
  // The two break requests are left out because they carry no argument to read.
  return request == TIOCMBIS || request == TIOCMBIC || request == TIOCMSET || request == TIOCMGET;
}

}  // namespace

EmulatedTty::EmulatedTty(UmockdevTestbed& testbed, const std::string& dev_node,
                         sim::SerialAdapter& adapter)
    : testbed_(testbed),
      dev_node_(dev_node),
      adapter_(adapter),
      handler_(umockdev_ioctl_base_new()) {
  // Connected before the attach, so that the first descriptor opened already gets its port.
  g_signal_connect_data(handler_, "handle-ioctl", reinterpret_cast<GCallback>(&OnIoctl), this,
                        nullptr, static_cast<GConnectFlags>(0));
  g_signal_connect_data(handler_, "client-connected", reinterpret_cast<GCallback>(&OnConnected),
                        this, nullptr, static_cast<GConnectFlags>(0));
  umockdev_testbed_attach_ioctl(testbed_.get(), dev_node_.c_str(), handler_, nullptr);
}

EmulatedTty::~EmulatedTty() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    detached_ = true;
    // Closes the remaining ports here, under the lock and while the adapter still exists; a
    // request that comes in later finds `detached_` set and gets EIO.
    open_.clear();
  }
  umockdev_testbed_detach_ioctl(testbed_.get(), dev_node_.c_str(), nullptr);
  g_object_unref(handler_);
}

std::uint64_t EmulatedTty::modem_ioctls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return modem_ioctls_;
}

void EmulatedTty::FailFrom(std::uint64_t count, int error_number) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Compared with the number of requests answered so far: with a count of 3 the first three
  // succeed and the fourth is refused. Refused requests do not raise that number, so the failure
  // lasts until another call sets a higher count.
  fail_from_ = count;
  fail_errno_ = error_number;
}

std::uint64_t EmulatedTty::refused_ioctls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_ioctls_;
}

void EmulatedTty::OnConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  auto* tty = static_cast<EmulatedTty*>(self);
  std::lock_guard<std::mutex> lock(tty->mutex_);
  if (tty->detached_) return;
  // Must exist before the client's first modem-control ioctl, which fails with EIO if it finds no
  // port.
  tty->open_[client] = std::make_unique<sim::EmulatedSerialPort>(tty->adapter_);
  g_signal_connect_data(client, "notify::connected",
                        reinterpret_cast<GCallback>(&OnConnectionChanged), self, nullptr,
                        static_cast<GConnectFlags>(0));
}

void EmulatedTty::OnConnectionChanged(UMockdevIoctlClient* client, void*, void* self) {
  if (umockdev_ioctl_client_get_connected(client) != FALSE) return;
  auto* tty = static_cast<EmulatedTty*>(self);
  std::lock_guard<std::mutex> lock(tty->mutex_);
  tty->open_.erase(client);  // the descriptor was closed: the port closes
}

int EmulatedTty::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  auto* tty = static_cast<EmulatedTty*>(self);
  // On true the client has been completed already; completing it again here would answer one ioctl
  // twice.
  if (tty->AnswerModemIoctl(client)) return TRUE;
  // Anything else goes to the pseudo-terminal behind the node.
  int error = 0;
  const int result = umockdev_ioctl_client_execute(client, &error, nullptr);
  umockdev_ioctl_client_complete(client, result, error);
  return TRUE;
}

bool EmulatedTty::AnswerModemIoctl(UMockdevIoctlClient* client) {
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  // Decided before the lock is taken, so requests meant for the pseudo-terminal never wait for it.
  if (!TakesLineBits(request) && request != TIOCSBRK && request != TIOCCBRK) return false;

  std::lock_guard<std::mutex> lock(mutex_);
  auto it = open_.find(client);
  if (detached_ || it == open_.end()) {
    umockdev_ioctl_client_complete(client, -1, EIO);
    return true;
  }
  sim::EmulatedSerialPort& port = *it->second;
  // Refused before the port is touched, so a planted failure costs no adapter access.
  if (modem_ioctls_ >= fail_from_) {
    ++refused_ioctls_;
    umockdev_ioctl_client_complete(client, -1, fail_errno_);
    return true;
  }
  ++modem_ioctls_;
  if (request == TIOCSBRK || request == TIOCCBRK) {
    port.Escape(request == TIOCSBRK ? LineEscape::kSetBreak : LineEscape::kClrBreak);
    umockdev_ioctl_client_complete(client, 0, 0);
    return true;
  }

  UMockdevIoctlData* bits =
      umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(int), nullptr);
  if (bits == nullptr) {
    umockdev_ioctl_client_complete(client, -1, EFAULT);
    return true;
  }
  int lines = 0;
  std::memcpy(&lines, bits->data, sizeof lines);
  if (request == TIOCMGET) {
    std::uint32_t status = 0;
    port.GetModemStatus(&status);
    // DTR and RTS are outputs, so their state comes from the adapter; only the inputs CTS and DSR
    // come from the modem status just read.
    lines = (adapter_.dtr() != 0 ? TIOCM_DTR : 0) | (adapter_.rts() != 0 ? TIOCM_RTS : 0) |
            ((status & platform::kModemCts) != 0 ? TIOCM_CTS : 0) |
            ((status & platform::kModemDsr) != 0 ? TIOCM_DSR : 0);
    std::memcpy(bits->data, &lines, sizeof lines);
  } else if (request == TIOCMSET) {
    // TIOCMSET gives the whole state: a line whose bit is missing is dropped, whereas TIOCMBIS and
    // TIOCMBIC leave it alone.
    port.SetLines((lines & TIOCM_DTR) != 0, (lines & TIOCM_RTS) != 0);
  } else {
    const bool set = request == TIOCMBIS;
    const bool dtr = (lines & TIOCM_DTR) != 0;
    const bool rts = (lines & TIOCM_RTS) != 0;
    // True if exactly one line is named. TIOCMBIC with only TIOCM_RTS, for example, becomes
    // kClrRts and does not touch DTR.
    if (dtr != rts) {
      // One line: what the line escape of that line does.
      port.Escape(dtr ? (set ? LineEscape::kSetDtr : LineEscape::kClrDtr)
                      : (set ? LineEscape::kSetRts : LineEscape::kClrRts));
    } else {
      const int level = set ? 1 : 0;
      // Both lines change in one call, so no state with only one of them changed lies in between.
      // If the request names neither, both get their present levels again.
      port.SetLines(dtr ? level : adapter_.dtr(), rts ? level : adapter_.rts());
    }
  }
  umockdev_ioctl_client_complete(client, 0, 0);
  return true;
}

}  // namespace orv::testing
