/*
 * Plays the kernel's usbfs for one emulated FT232R: it takes the ioctls made on the device node
 * and turns them into calls on the chip model. OnIoctl receives each request, has Answer work out
 * the errno under mutex_, and completes the ioctl. Submit hands a URB to the chip and keeps it in
 * flying_; Reap later fetches a completion, writes it into the program's memory and lets the URB
 * go. Alongside, the node tracks whether the serial driver or a claim holds the interface, which
 * decides which requests are refused.
 */
#include "umockdev/usb_ft232r_node.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace orv::testing {
namespace {

constexpr const char* kSerialDriver = "ftdi_sio";
constexpr const char* kUsbfsDriver = "usbfs";
constexpr unsigned kInterface = 0;
// A control URB's buffer starts with this setup packet; the data stage follows it.
constexpr std::size_t kSetupBytes = 8;
constexpr int kFullSpeed = 2;  // enum usb_device_speed

// What libusb may rely on: one URB per transfer, reaps after an unplug.
constexpr std::uint32_t kCapabilities = USBDEVFS_CAP_BULK_SCATTER_GATHER |
                                        USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                        USBDEVFS_CAP_REAP_AFTER_DISCONNECT;

// Two digits for each byte, leading zero kept: 0x0a gives "0a". digits has room for the two and
// the terminating NUL.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  char digits[3];
  for (std::uint8_t byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    text += digits;
  }
  return text;
}

// The device in umockdev's text form: a full-speed device on bus 1 with
// the node, the attributes libusb reads and the sysfs descriptors.
std::string SysfsDevice(const sim::Ft232rUsbDevice& chip) {
  // In the "A:" lines below, "\\n" is an escaped newline belonging to the attribute's value, as in
  // real sysfs files, while the "\n" after it ends the line of the description.
  const std::string node = std::string(kUsbFt232rNode).substr(5);  // without "/dev/"
  return "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1\n"
         "N: " +
         node +
         "\n"
         "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n"
         "E: BUSNUM=001\nE: DEVNUM=002\nE: DEVNAME=" +
         std::string(kUsbFt232rNode) +
         "\n"
         "E: PRODUCT=403/6001/600\n"
         "A: busnum=1\\n\nA: devnum=2\\n\nA: bConfigurationValue=1\\n\nA: speed=12\\n\n"
         "A: idVendor=0403\\n\nA: idProduct=6001\\n\nA: bcdDevice=0600\\n\n"
         "A: manufacturer=FTDI\\n\nA: product=FT232R USB UART\\n\n"
         "A: serial=" +
         chip.serial() +
         "\\n\n"
         "H: descriptors=" +
         Hex(chip.Descriptors()) + "\n\n";
}

// The structure an ioctl's argument points to, as a local copy that goes
// back to the program when the ioctl completes (the argument keeps it).
// usbfs's errno for each URB status.
int Errno(sim::UrbStatus status) {
  // Submit and Discard return this as the ioctl's own error; Reap negates it for the URB's status
  // field. A value outside the enumeration also ends as EINVAL.
  switch (status) {
    case sim::UrbStatus::kDone:
      return 0;
    case sim::UrbStatus::kStall:
      return EPIPE;
    case sim::UrbStatus::kCancelled:
      return ENOENT;
    case sim::UrbStatus::kShutdown:
      return ESHUTDOWN;
    case sim::UrbStatus::kOverflow:
      return EOVERFLOW;
    case sim::UrbStatus::kNoDevice:
      return ENODEV;
    case sim::UrbStatus::kInvalid:
      break;
  }
  return EINVAL;
}

// Null when the program's memory cannot be read, which callers answer with EFAULT. The unref drops
// only the reference this call received, so the returned pointer must not be used once the ioctl
// is completed.
template <typename T>
T* Resolve(UMockdevIoctlData* arg) {
  UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(T), nullptr);
  if (data == nullptr) return nullptr;
  T* local = reinterpret_cast<T*>(data->data);
  g_object_unref(data);
  return local;
}

}  // namespace

UsbFt232rNode::UsbFt232rNode(UmockdevTestbed& testbed, sim::Ft232rUsbDevice& chip)
    : testbed_(testbed), chip_(chip), handler_(umockdev_ioctl_base_new()) {
  g_signal_connect_data(handler_, "handle-ioctl", reinterpret_cast<GCallback>(&OnIoctl), this,
                        nullptr, static_cast<GConnectFlags>(0));
  // The handler first, so that the node answers from the moment it exists.
  umockdev_testbed_attach_ioctl(testbed_.get(), kUsbFt232rNode, handler_, nullptr);
  testbed_.Add(SysfsDevice(chip_), &error_);
}

// Detaching comes first, so that no ioctl arrives while the members go. URBs submitted but never
// reaped still hold their two references, which are dropped here.
UsbFt232rNode::~UsbFt232rNode() {
  umockdev_testbed_detach_ioctl(testbed_.get(), kUsbFt232rNode, nullptr);
  for (auto& [id, flying] : flying_) {
    g_object_unref(flying.buffer);
    g_object_unref(flying.urb);
  }
  g_object_unref(handler_);
}

bool UsbFt232rNode::serial_driver_attached() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return driver_attached_;
}

std::vector<std::string> UsbFt232rNode::driver_changes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return driver_changes_;
}

std::vector<unsigned long> UsbFt232rNode::unknown_requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unknown_requests_;
}

std::uint64_t UsbFt232rNode::waits() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waits_;
}

// An error becomes a return of -1 with that errno. USBDEVFS_GET_SPEED is handled apart because its
// answer is the return value itself, not data behind the argument. The ioctl is completed after
// the lock is released, and TRUE tells umockdev that the request was handled.
int UsbFt232rNode::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  auto* node = static_cast<UsbFt232rNode*>(self);
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  int error = 0;
  long result = 0;
  {
    std::lock_guard<std::mutex> lock(node->mutex_);
    if (request == USBDEVFS_GET_SPEED) {
      result = kFullSpeed;
    } else {
      error = node->Answer(client, request);
    }
  }
  umockdev_ioctl_client_complete(client, error == 0 ? result : -1, error);
  return TRUE;
}

int UsbFt232rNode::Answer(UMockdevIoctlClient* client, unsigned long request) {
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  const bool reap = request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY;
  // Any other request between two reaps means the program still had work to do, so the next reap
  // must not wait.
  if (!reap) last_reap_empty_ = false;
  // A pulled cable still gives back the URBs it had, then nothing at all.
  if (chip_.unplugged() && !reap) return ENODEV;
  switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
      auto* capabilities = Resolve<std::uint32_t>(arg);
      if (capabilities == nullptr) return EFAULT;
      *capabilities = kCapabilities;
      return 0;
    }
    case USBDEVFS_SUBMITURB:
      return Submit(arg);
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
      return Reap(arg);
    case USBDEVFS_DISCARDURB:
      return Discard(arg);
    case USBDEVFS_CLAIMINTERFACE:
      // A plain claim never pushes the serial driver out; the program has to detach it first or
      // use USBDEVFS_DISCONNECT_CLAIM.
      if (driver_attached_) return EBUSY;
      claimed_ = true;
      return 0;
    case USBDEVFS_RELEASEINTERFACE:
      claimed_ = false;
      return 0;
    case USBDEVFS_DISCONNECT_CLAIM: {
      auto* claim = Resolve<usbdevfs_disconnect_claim>(arg);
      if (claim == nullptr) return EFAULT;
      const bool except = (claim->flags & USBDEVFS_DISCONNECT_CLAIM_EXCEPT_DRIVER) != 0;
      const bool only = (claim->flags & USBDEVFS_DISCONNECT_CLAIM_IF_DRIVER) != 0;
      // The flags matter only while the serial driver is attached. With EXCEPT_DRIVER and the name
      // "usbfs", named is false, so ftdi_sio is detached and the claim succeeds; with IF_DRIVER
      // and the same name the answer is EBUSY and nothing changes.
      if (driver_attached_) {
        const bool named = std::strcmp(claim->driver, kSerialDriver) == 0;
        if ((except && named) || (only && !named)) return EBUSY;
        Detach();
      }
      claimed_ = true;
      return 0;
    }
    case USBDEVFS_GETDRIVER: {
      auto* driver = Resolve<usbdevfs_getdriver>(arg);
      if (driver == nullptr) return EFAULT;
      if (!driver_attached_ && !claimed_) return ENODATA;
      std::snprintf(driver->driver, sizeof driver->driver, "%s",
                    driver_attached_ ? kSerialDriver : kUsbfsDriver);
      return 0;
    }
    case USBDEVFS_IOCTL:
      return DriverRequest(arg);
    // Accepted without any effect on the chip, the claim or the driver.
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
    case USBDEVFS_RESET:
      return 0;
    default:
      // Kept so that a test can check that the program asked for nothing the node does not know.
      unknown_requests_.push_back(request);
      return ENOTTY;
  }
}

void UsbFt232rNode::Detach() {
  driver_attached_ = false;
  driver_changes_.push_back("detach");
}

// USBDEVFS_IOCTL carries a second request code inside its structure; here these detach the serial
// driver or bring it back.
int UsbFt232rNode::DriverRequest(UMockdevIoctlData* arg) {
  auto* command = Resolve<usbdevfs_ioctl>(arg);
  if (command == nullptr) return EFAULT;
  if (command->ifno != static_cast<int>(kInterface)) return EINVAL;
  if (command->ioctl_code == static_cast<int>(USBDEVFS_DISCONNECT)) {
    if (!driver_attached_) return ENODATA;
    Detach();
    return 0;
  }
  if (command->ioctl_code == static_cast<int>(USBDEVFS_CONNECT)) {
    // The interface must be released before the driver can return. Connecting a driver that is
    // already attached succeeds but adds no "attach", so driver_changes_ lists real changes only.
    if (claimed_) return EBUSY;
    if (!driver_attached_) {
      driver_attached_ = true;
      driver_changes_.push_back("attach");
    }
    return 0;
  }
  unknown_requests_.push_back(static_cast<unsigned long>(command->ioctl_code));
  return ENOTTY;
}

int UsbFt232rNode::Submit(UMockdevIoctlData* arg) {
  UMockdevIoctlData* urb_data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
  if (urb_data == nullptr) return EFAULT;
  auto* urb = reinterpret_cast<usbdevfs_urb*>(urb_data->data);
  // The data lies behind a pointer inside the URB, so it is resolved from the URB's copy at that
  // field's offset.
  UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(
      urb_data, offsetof(usbdevfs_urb, buffer), static_cast<gsize>(urb->buffer_length), nullptr);
  if (buffer == nullptr) {
    g_object_unref(urb_data);
    return EFAULT;
  }
  // The URB's address in the program serves as its id, since USBDEVFS_DISCARDURB names a URB by
  // that address.
  const std::uint64_t id = urb_data->client_addr;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer->data);
  const std::size_t length = static_cast<std::size_t>(urb->buffer_length);
  // Stays kInvalid, and so gives EINVAL, for a control URB shorter than its setup packet and for
  // types other than control and bulk.
  sim::UrbStatus result = sim::UrbStatus::kInvalid;
  const bool control = urb->type == USBDEVFS_URB_TYPE_CONTROL;
  if (control && length >= kSetupBytes) {
    sim::UsbSetup setup;
    setup.request_type = bytes[0];
    setup.request = bytes[1];
    // Setup fields are little-endian: bytes 0x15, 0x04 give 0x0415.
    setup.value = static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
    setup.index = static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8);
    setup.length = static_cast<std::uint16_t>(bytes[6] | bytes[7] << 8);
    result = chip_.SubmitControl(id, setup, {bytes + kSetupBytes, length - kSetupBytes});
  } else if (urb->type == USBDEVFS_URB_TYPE_BULK) {
    // Bit 7 of the endpoint address marks IN. Such a URB passes no data, only the room it has for
    // the answer.
    const bool in = (urb->endpoint & 0x80) != 0;
    result = chip_.SubmitBulk(id, urb->endpoint,
                              in ? std::span<const std::uint8_t>() : std::span(bytes, length),
                              in ? length : 0);
  }
  // A refused URB is never reaped, so its references are dropped here; an accepted one hands both
  // to flying_.
  if (result != sim::UrbStatus::kDone) {
    g_object_unref(buffer);
    g_object_unref(urb_data);
    return Errno(result);
  }
  flying_[id] = {urb_data, buffer, control};
  return 0;
}

int UsbFt232rNode::Reap(UMockdevIoctlData* arg) {
  // The first empty reap returns EAGAIN at once; a second in a row asks the chip to wait, as the
  // program has nothing else to do. waits_ counts the waits that brought a completion.
  const bool wait = last_reap_empty_;
  std::optional<sim::Ft232rUsbDevice::Completion> done = chip_.Reap(wait);
  if (wait && done) ++waits_;
  if (!done) {
    last_reap_empty_ = true;
    return chip_.unplugged() ? ENODEV : EAGAIN;
  }
  last_reap_empty_ = false;
  auto it = flying_.find(done->id);
  if (it == flying_.end()) return EAGAIN;  // not ours: cannot be
  Flying flying = it->second;
  flying_.erase(it);

  usbdevfs_urb urb;
  std::memcpy(&urb, flying.urb->data, sizeof urb);
  // usbfs reports URB status as a negative errno: a cancelled URB gets -ENOENT, a finished one 0.
  urb.status = -Errno(done->status);
  urb.actual_length = static_cast<int>(done->actual_length);
  umockdev_ioctl_data_update(flying.urb, 0, reinterpret_cast<guint8*>(&urb), sizeof urb);
  if (!done->data.empty()) {
    // Data of a control transfer goes behind the setup packet, which stays as the program wrote
    // it.
    umockdev_ioctl_data_update(flying.buffer, flying.control ? kSetupBytes : 0, done->data.data(),
                               static_cast<gint>(done->data.size()));
  }
  UMockdevIoctlData* pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
  if (pointer != nullptr) {
    // The program learns which URB finished from this pointer, so the URB's references are dropped
    // only afterwards.
    umockdev_ioctl_data_set_ptr(pointer, 0, flying.urb);
    g_object_unref(pointer);
  }
  g_object_unref(flying.buffer);
  g_object_unref(flying.urb);
  return pointer == nullptr ? EFAULT : 0;
}

// The entry in flying_ stays: a discarded URB still has to come back through Reap, which releases
// it.
int UsbFt232rNode::Discard(UMockdevIoctlData* arg) {
  std::uint64_t id = 0;
  std::memcpy(&id, arg->data, sizeof id);  // the URB's address itself
  return Errno(chip_.Discard(id));
}

}  // namespace orv::testing
