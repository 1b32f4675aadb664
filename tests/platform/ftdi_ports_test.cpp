// The --port-device mappings of COM names to FTDI chips and to paths.
#include "platform/ftdi_ports.h"

#include <gtest/gtest.h>

#include "platform/com_mapping.h"

namespace orv::platform {
namespace {

// Runs lists of --port-device options through ParsePortDevice, which sorts them into one map for
// paths and one for FTDI chips. Both maps are carried from option to option within a case, so the
// rows can show that a later mapping of the same COM name removes the earlier one from the other
// map. A refused option must leave its exact error text and no mapping.
TEST(ParsePortDevice, FtdiAndPathMappingsShareTheComNames) {
  struct Case {
    std::vector<std::string> options;
    std::map<std::string, std::string> devices;
    std::map<std::string, std::string> ftdi_serials;  // "" for the first chip
    std::string error;                                // of the last option
  };
  const Case cases[] = {
      {{"COM1=ftdi"}, {}, {{"COM1", ""}}, ""},
      {{"com2=ftdi:A50285BI"}, {}, {{"COM2", "A50285BI"}}, ""},
      {{"COM1=/dev/ttyUSB0", "COM1=ftdi"}, {}, {{"COM1", ""}}, ""},
      {{"COM1=ftdi", "COM1=/dev/ttyUSB0"}, {{"COM1", "/dev/ttyUSB0"}}, {}, ""},
      {{"COM1=ftdi:"}, {}, {}, "the FTDI serial of COM1 is empty"},
      {{"COM1=ftdi:A B"}, {}, {}, "the FTDI serial of COM1 may hold only printable characters"},
      {{"COM9=ftdi"}, {}, {}, "\"COM9\" is not a port from COM1 to COM8"},
      {{"COM1=ftdix"}, {}, {}, "the device of COM1 must be " + std::string(DeviceRule())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back());
    std::map<std::string, std::string> devices;
    std::map<std::string, FtdiSelector> ftdi;
    std::string error;
    bool ok = true;
    // Each pass overwrites ok, so only the last option's result is checked.
    for (const std::string& option : c.options)
      ok = ParsePortDevice(option, &devices, &ftdi, &error);
    EXPECT_EQ(ok, c.error.empty());
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(devices, c.devices);
    // Selectors are reduced to their serials for comparison with the table; an empty serial is
    // what plain "ftdi" gives.
    std::map<std::string, std::string> serials;
    for (const auto& [name, selector] : ftdi) {
      EXPECT_EQ(selector.product_id, 0) << "any FTDI product";
      serials[name] = selector.serial;
    }
    EXPECT_EQ(serials, c.ftdi_serials);
  }
}

}  // namespace
}  // namespace orv::platform
