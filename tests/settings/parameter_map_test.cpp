/*
 * Checks the conversions between the controller's cell values and what the settings form shows,
 * with no window or simulated controller involved. Tables run volts to threshold and back, and
 * single checks then cover pulse widths, the RPM word, cell numbers, version gates, and timing and
 * chopping codes. A std::nullopt result marks an input without a mapping, which callers must tell
 * apart from a valid 0.
 */
#include "protocol/parameter_map.h"

#include <gtest/gtest.h>

namespace orv::protocol {
namespace {

struct VoltsCase {
  int type;
  const char* text;
  int threshold;
};

TEST(ParameterMap, VoltsToThresholdRoundsTheDoubleProductOfSingleFactors) {
  // Comma and point both work as the decimal sign, and text without a number counts as 0 volts, so
  // it gives threshold 0 and not an error.
  const VoltsCase cases[] = {
      {0x20, "7,0", 125},  {0x20, "7.0", 125},   {0x20, "4.5", 80},
      {0x20, "10.5", 187}, {0x20, "7,2", 128},   {0x21, "6.0", 56},
      {0x21, "5.7", 53},   {0x21, "5,7", 53},    {0x40, "5.0", 62},  // exactly 62.5 stays down
      {0x40, "5.8", 73},  // the float 5.8 lies above 5.8: 72.5000024 rounds up
      {0x40, "20", 250},   {0x20, "", 0},        {0x20, "volts", 0},
      {0x21, " 6", 56},    {0x20, "7,0,5", 125},  // only the first comma is a decimal point
  };
  for (const VoltsCase& c : cases) {
    EXPECT_EQ(VoltsToThreshold(c.type, c.text), c.threshold) << c.type << " " << c.text;
  }
  EXPECT_EQ(VoltsToThreshold(0x30, "7.0"), std::nullopt);
  EXPECT_EQ(FieldVolts("no number"), 0.0f);
  EXPECT_EQ(FieldVolts("12345678.5"), 12345678.0f);  // "%8f" takes eight characters
}

struct ThresholdCase {
  int type;
  int value;
  const char* volts;
};

TEST(ParameterMap, ThresholdToVoltsFormatsTheSinglePrecisionProduct) {
  // One decimal is enough to bring a typed voltage back: on type 0x40, 5.0 V is stored as 62,
  // which stands for about 4.96 V and shows as 5.0 again.
  const ThresholdCase cases[] = {
      {0x20, 125, "7.0"}, {0x20, 80, "4.5"},   {0x20, 187, "10.5"}, {0x20, 128, "7.2"},
      {0x21, 56, "6.0"},  {0x21, 53, "5.7"},   {0x40, 62, "5.0"},   {0x40, 250, "20.0"},
      {0x20, 1, "0.1"},   {0x21, 254, "27.3"},
  };
  for (const ThresholdCase& c : cases) {
    EXPECT_EQ(ThresholdToVolts(c.type, c.value), c.volts) << c.type << " " << c.value;
  }
  EXPECT_EQ(ThresholdToVolts(0x22, 100), std::nullopt);
}

TEST(ParameterMap, PulseWidthAndRpmWordConversions) {
  // The high byte comes first and 2000 counts make 1 ms: 3000 splits into 11 and 184, 11 * 256 +
  // 184 is 3000 again, and 3000 / 2000 is 1.50.
  EXPECT_EQ(PulseWidthToMs(3000 >> 8, 3000 & 0xFF), "1.50");
  EXPECT_EQ(PulseWidthToMs(0, 0), "0.00");
  EXPECT_EQ(PulseWidthToMs(2180 >> 8, 2180 & 0xFF), "1.09");
  EXPECT_EQ(PulseWidthToMs(255, 255), "32.77");

  // A larger word means a lower frequency, and word 0 still has a finite result.
  EXPECT_EQ(RpmWordToHz(0x20, 0), 9192);
  EXPECT_EQ(RpmWordToHz(0x21, 0), 7380);
  EXPECT_EQ(RpmWordToHz(0x20, 1000), 171);
  EXPECT_EQ(RpmWordToHz(0x21, 1000), 158);
  EXPECT_EQ(RpmWordToHz(0x40, 1000), std::nullopt);
}

TEST(ParameterMap, SettingsBlockCells) {
  EXPECT_EQ(BlockCell(Block::kMemory2, Slot::kCutoffThreshold), 56);
  EXPECT_EQ(BlockCell(Block::kMain, Slot::kOptionByte), 10);
  // Indexed by slot number: slot 6, the cutoff threshold, is cell 21 here but 46 and 56 in the
  // memories, whose cells run without gaps.
  const int main_cells[] = {10, 16, 17, 18, 19, 20, 21, 22};
  for (int slot = 0; slot < kSlotCount; ++slot) {
    EXPECT_EQ(BlockCell(Block::kMain, static_cast<Slot>(slot)), main_cells[slot]);
    EXPECT_EQ(BlockCell(Block::kMemory1, static_cast<Slot>(slot)), 40 + slot);
    EXPECT_EQ(BlockCell(Block::kMemory2, static_cast<Slot>(slot)), 50 + slot);
  }
}

TEST(ParameterMap, VersionWordGates) {
  EXPECT_FALSE(HasModelMemories(0x2002));
  EXPECT_TRUE(HasModelMemories(0x2003));
  EXPECT_TRUE(HasModelMemories(0x2103));
  // The low twelve bits include the second digit of the type, so 0x2100 compares as 0x100 and
  // passes although its version byte is 0.
  EXPECT_TRUE(HasModelMemories(0x2100));
  EXPECT_FALSE(RefusesReducePowerWithRpmControl(0x2105));
  EXPECT_FALSE(RefusesReducePowerWithRpmControl(0x7F00));
  EXPECT_TRUE(RefusesReducePowerWithRpmControl(0x8000));
  EXPECT_TRUE(RefusesReducePowerWithRpmControl(kVersionWordAtStart));
  EXPECT_TRUE(RefusesReducePowerWithRpmControl(kVersionWordRefused));
  // Locks: the same twelve bits from 3 on, but never on ControllerTypes 0x80..0x8F.
  EXPECT_FALSE(HasLocks(0x2002));
  EXPECT_TRUE(HasLocks(0x2003));
  EXPECT_TRUE(HasLocks(0x2102));
  EXPECT_FALSE(HasLocks(0x8005));
  EXPECT_FALSE(HasLocks(0x8F05));
  EXPECT_TRUE(HasLocks(0x9005));
}

TEST(ParameterMap, TimingAndChoppingCodes) {
  const int codes[] = {1, 2, 4, 8, 16};
  // Item n has the code 1 << n, so item 4 has 16.
  for (int item = 0; item < 5; ++item) {
    EXPECT_EQ(TimingCodeForItem(item), codes[item]);
    EXPECT_EQ(TimingItemForCode(codes[item]), item);
  }
  EXPECT_EQ(TimingCodeForItem(kTimingAutoItem), std::nullopt);
  EXPECT_EQ(TimingItemForCode(3), 1);  // unknown codes show " 7,5°"
  EXPECT_EQ(TimingItemForCode(0), 1);

  // The meaning of a code depends on the clock in MHz: 9 is 15.6 kHz at 16 but 7.8 kHz at 8.
  EXPECT_EQ(ChoppingFromCode(16, 9), Chopping::k15600Hz);
  EXPECT_EQ(ChoppingFromCode(16, 10), Chopping::k7800Hz);
  EXPECT_EQ(ChoppingFromCode(8, 9), Chopping::k7800Hz);
  EXPECT_EQ(ChoppingFromCode(8, 10), Chopping::kNone);
  EXPECT_EQ(ChoppingFromCode(16, 255), Chopping::kNone);
  EXPECT_EQ(ChoppingCode(8, Chopping::k7800Hz), 9);
  EXPECT_EQ(ChoppingCode(16, Chopping::k7800Hz), 10);
  EXPECT_EQ(ChoppingCode(16, Chopping::k15600Hz), 9);
  EXPECT_EQ(ChoppingCode(8, Chopping::k15600Hz), std::nullopt);
  EXPECT_EQ(ChoppingCode(0, Chopping::k7800Hz), std::nullopt);
}

}  // namespace
}  // namespace orv::protocol
