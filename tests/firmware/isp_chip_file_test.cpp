// The chip's settings in a controller file.
#include <gtest/gtest.h>

#include "sim/controller_file.h"

namespace orv {
namespace {

// Byte settings may be written as hex strings or as plain numbers, even mixed within one array:
// the signature's bare 3 must come out as 0x03, and fuse_high 217 as 13 * 16 + 9 = 0xD9.
TEST(IspChipFile, ReadsEveryChipSetting) {
  std::string error;
  const auto model = sim::ParseControllerFile(R"({
      "avr": {"present": true, "signature": ["0x1E", "0x94", 3], "calibration": "0xA5",
              "fuse_high": 217, "fuse_low": "0x2E", "lock": "0xFC", "locked": true,
              "out_of_step_bits": 5, "out_of_step_starts": 2}})",
                                              &error);
  ASSERT_TRUE(model) << error;
  const sim::AvrModel& avr = model->avr;
  EXPECT_TRUE(avr.present);
  EXPECT_EQ(avr.signature, (std::array<std::uint8_t, 3>{0x1E, 0x94, 0x03}));
  EXPECT_EQ(avr.calibration, 0xA5);
  EXPECT_EQ(avr.fuse_high, 0xD9);
  EXPECT_EQ(avr.fuse_low, 0x2E);
  EXPECT_EQ(avr.lock, 0xFC);
  EXPECT_TRUE(avr.locked);
  EXPECT_EQ(avr.out_of_step_bits, 5);
  EXPECT_EQ(avr.out_of_step_starts, 2);
}

TEST(IspChipFile, MissingFieldsKeepTheDefaults) {
  std::string error;
  const auto without = sim::ParseControllerFile(R"({"name": "x"})", &error);
  const auto empty_socket = sim::ParseControllerFile(R"({"avr": {"present": false}})", &error);
  // Both results are checked before either is dereferenced; they share one error string.
  ASSERT_TRUE(without && empty_socket) << error;
  const sim::AvrModel defaults;
  EXPECT_EQ(without->avr.signature, defaults.signature);
  EXPECT_EQ(without->avr.calibration, defaults.calibration);
  // An absent count has to stay empty instead of becoming 0, because empty means the chip is out
  // of step after every start.
  EXPECT_FALSE(without->avr.out_of_step_starts.has_value()) << "every start";
  EXPECT_FALSE(empty_socket->avr.present);
  EXPECT_EQ(empty_socket->avr.signature, defaults.signature);
}

// Byte fields must fit 0 to 255, so 256, -1 and 0x1FF (511) fail; a signature needs three bytes,
// and 32 out-of-step bits is one past the 31 used by the connection tests.
TEST(IspChipFile, RejectsBadChipSettings) {
  const char* bad[] = {
      R"({"avr": 3})",
      R"({"avr": {"signature": [30, 147]}})",
      R"({"avr": {"signature": [30, 147, 256]}})",
      R"({"avr": {"calibration": -1}})",
      R"({"avr": {"fuse_low": "0x1FF"}})",
      R"({"avr": {"present": "yes"}})",
      R"({"avr": {"out_of_step_bits": 32}})",
      R"({"avr": {"out_of_step_starts": -1}})",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // Declared inside the loop so that text left by an earlier case cannot satisfy the search for
    // "avr".
    std::string error;
    EXPECT_FALSE(sim::ParseControllerFile(text, &error));
    EXPECT_NE(error.find("avr"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace orv
