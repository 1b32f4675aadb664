/*
 * Builds the texts by which messages name USB ids and the chips a selector allows.
 */
#include "platform/ftdi_chip.h"

#include <cstdio>

namespace orv::platform {

std::string FtdiIdText(std::uint16_t vendor_id, std::uint16_t product_id) {
  // Two groups of four hex digits, the colon and the ending NUL fill the ten characters exactly.
  char text[10];
  std::snprintf(text, sizeof text, "%04x:%04x", vendor_id, product_id);
  return text;
}

std::string FtdiSelectorText(const FtdiSelector& selector) {
  std::string text;
  if (selector.product_id != 0) {
    text = FtdiIdText(selector.vendor_id, selector.product_id);
  } else {
    constexpr std::size_t kCount = std::size(kFtdiBitBangProducts);
    for (std::size_t i = 0; i < kCount; ++i) {
      // With three products the comma goes in at i = 1 and " or " at i = 2, the last.
      if (i > 0) text += i + 1 == kCount ? " or " : ", ";
      text += FtdiIdText(kFtdiVendorId, kFtdiBitBangProducts[i].product_id);
    }
  }
  if (!selector.serial.empty()) text += " with serial \"" + selector.serial + "\"";
  if (selector.com_port != 0) text += " on COM" + std::to_string(selector.com_port);
  return text;
}

}  // namespace orv::platform
