/*
 * Fills one drop-down per COM name from the system's devices and the saved mapping, and turns the
 * selections back into a mapping file. OnInit builds choices_ and the item texts in step, so an
 * item's index in any of the boxes is also the index of its path in choices_; Save depends on
 * that. Open turns away a setup without a device lister or a file path, which OnInit and Save use
 * unchecked.
 */
#include "dialogs/devices_dialog.h"

#include <algorithm>
#include <cstdio>

#include "platform/ftdi_ports.h"
#include "platform/port_config.h"
#include "resources/control_ids.h"
#include "resources/devices_dialog.h"

namespace orv::dialogs {
namespace {

using namespace orv::res;

// The combo ids must be consecutive, as the loops reach COMn's box by adding n - 1 to the first
// id.
constexpr int kComNames = kDeviceCom8Combo - kDeviceCom1Combo + 1;
constexpr const char* kStandardPort = "standard port";
constexpr const char* kNotListed = "  (saved; not listed now)";
constexpr const char* kErrorCaption = "Error";
constexpr const char* kCannotList = "The serial devices cannot be listed on this system.";
constexpr const char* kNoConfigFolder =
    "There is no folder for the device mapping: set HOME or XDG_CONFIG_HOME (APPDATA on "
    "Windows).";

// Longer than any device path a system makes.
constexpr std::size_t kTypedDeviceChars = 4096;

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string ComName(int index) {
  return "COM" + std::to_string(index + 1);
}

// The path a mapping keeps: the by-id link where udev made one, as it
// stays the same whichever USB socket the cable is in.
std::string MappedPath(const platform::SerialDevice& device) {
  return device.by_id.empty() ? device.path : device.by_id;
}

// The mask limits the value to four hex digits, which fit the buffer with their terminator; 0x403
// becomes "0403".
std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value & 0xFFFFu);
  return text;
}

// "/dev/serial/by-id/usb-FTDI_...  FTDI FT232R USB UART, 0403:6001, A50285BI, bit-bang";
// on Windows "COM12  USB-SERIAL CH340 (COM12), 1a86:7523" (the system's own name for it).
std::string Describe(const platform::SerialDevice& device) {
  std::string text = MappedPath(device) + "  ";
  // A native UART is described without USB ids, so it returns before the vendor and product part.
  if (device.kind == platform::SerialDeviceKind::kNativeUart) {
    text += device.friendly_name.empty() ? "UART" : device.friendly_name;
    if (!device.io_port.empty()) text += " at " + device.io_port;
    return text;
  }
  std::string name = device.manufacturer;
  if (!device.product.empty()) name += (name.empty() ? "" : " ") + device.product;
  // The system's own name is used only when the device gives neither manufacturer nor product.
  if (name.empty()) name = device.friendly_name;
  if (!name.empty()) text += name + ", ";
  text += Hex4(device.vendor_id) + ":" + Hex4(device.product_id);
  if (!device.serial_number.empty()) text += ", " + device.serial_number;
  if (device.can_bit_bang) text += ", bit-bang";
  return text;
}

}  // namespace

void DevicesDialog::Open(ui::Window& main) {
  if (!setup_.list_devices) return shell_.Message(nullptr, kCannotList, kErrorCaption);
  if (setup_.config_path.empty()) return shell_.Message(nullptr, kNoConfigFolder, kErrorCaption);
  shell_.desktop().RunModal(resources::DevicesDialogTemplate(), &main, *this);
}

void DevicesDialog::OnInit(ui::Window& window) {
  std::map<std::string, std::string> mapping;
  std::string error;
  // A broken file maps nothing; saving writes a sound one.
  if (!platform::ReadPortConfig(setup_.config_path, &mapping, &error)) {
    shell_.Message(nullptr, error, kErrorCaption);
  }

  // Item 0 is the standard port, with an empty path. Both lists start afresh at each opening and
  // must grow together.
  choices_ = {""};
  std::vector<std::string> texts = {kStandardPort};
  for (const platform::SerialDevice& device : setup_.list_devices()) {
    choices_.push_back(MappedPath(device));
    texts.push_back(Describe(device));
  }
  for (int n = 0; n < kComNames; ++n) {
    auto mapped = mapping.find(ComName(n));
    if (mapped == mapping.end()) continue;
    // A path already in the list is not added again: when COM2 and COM5 both name the same
    // unplugged cable, it gets one item that both boxes select.
    if (std::find(choices_.begin(), choices_.end(), mapped->second) != choices_.end()) continue;
    choices_.push_back(mapped->second);
    texts.push_back(mapped->second + kNotListed);
  }

  for (int n = 0; n < kComNames; ++n) {
    const int combo = kDeviceCom1Combo + n;
    for (const std::string& text : texts) window.ComboAdd(combo, text);
    auto mapped = mapping.find(ComName(n));
    // The loop above has put every mapped path into choices_, so this search finds one; a COM name
    // without a mapping selects item 0.
    const auto chosen = mapped == mapping.end()
                            ? choices_.begin()
                            : std::find(choices_.begin(), choices_.end(), mapped->second);
    window.ComboSelect(combo, static_cast<int>(chosen - choices_.begin()));
  }
  window.SetItemText(kDevicesFileLabel, setup_.config_path);
}

void DevicesDialog::OnCommand(ui::Window& window, int id) {
  switch (id) {
    case kDevicesSaveButton:
      Save(window);
      break;
    case kDevicesCancelButton:
      window.End(0);
      break;
    default:
      break;
  }
}

// Collects all the boxes into a new mapping and writes the file once at the end, so a refused
// entry leaves the saved file as it was and the dialog open for correction.
void DevicesDialog::Save(ui::Window& window) {
  std::map<std::string, std::string> mapping;
  std::string error;
  for (int n = 0; n < kComNames; ++n) {
    const int combo = kDeviceCom1Combo + n;
    const int chosen = window.ComboSelection(combo);
    if (chosen > 0 && chosen < static_cast<int>(choices_.size())) {
      mapping[ComName(n)] = choices_[static_cast<std::size_t>(chosen)];
      continue;
    }
    // Item 0 arrives here as a real selection and is skipped: a COM name absent from the mapping
    // uses the standard port. Only a box without a selection goes on to its typed text.
    if (chosen != ui::kNoSelection) continue;
    // Typed rather than picked: kept as typed if --port-device would take it.
    const std::string typed = Trimmed(window.ItemText(combo, kTypedDeviceChars));
    if (typed.empty() || typed == kStandardPort) continue;
    // The parsed results are dropped. The call serves as a check, and the mapping keeps the text
    // itself.
    std::map<std::string, std::string> paths;
    std::map<std::string, platform::FtdiSelector> chips;
    if (!platform::ParsePortDevice(ComName(n) + "=" + typed, &paths, &chips, &error)) {
      shell_.Message(nullptr, "Devices not saved:\n" + error, kErrorCaption);
      return;
    }
    mapping[ComName(n)] = typed;
  }
  if (!platform::WritePortConfig(setup_.config_path, mapping, &error)) {
    shell_.Message(nullptr, "Devices not saved:\n" + error, kErrorCaption);
    return;
  }
  // Ends with 1 after a save, where Cancel ends with 0.
  window.End(1);
}

}  // namespace orv::dialogs
