/*
 * Tests the packer from its inputs, Intel HEX text or raw bytes, to the plain and scrambled files
 * and their names. Scrambled output and names are fed back through UpdateFile's check, reader and
 * name parser, so writer and reader must agree.
 */
#include "firmware/update_packer.h"

#include <gtest/gtest.h>

#include "firmware/update_file.h"
#include "firmware/update_file_format.h"
#include "firmware/update_fixture.h"

namespace orv {
namespace {

using firmware::FirmwareImage;
using firmware::ParseIntelHex;

TEST(ParseIntelHex, TakesDataAndAddressRecords) {
  // The checksum brings the byte sum to zero modulo 256: 04 + 10 + 01 + 02 + 03 + 04 is 1E in hex,
  // and E2 completes it.
  const std::string hex =
      ":0400100001020304E2\r\n"  // 4 bytes at 0x0010
      ":00000001FF\n";
  std::string error;
  const std::optional<FirmwareImage> image = ParseIntelHex(hex, &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->bytes,
            (std::map<std::uint16_t, std::uint8_t>{{0x10, 1}, {0x11, 2}, {0x12, 3}, {0x13, 4}}));

  // The segment value 0x0100 is multiplied by 16, so offset 5 lands at 0x1005. The linear base
  // then replaces it, which puts the next byte at 0x0006 and not 0x1006.
  const std::string segmented =
      ":020000020100FB\n"      // base 0x1000
      ":01000500AA50\n"        // 0x1005
      ":020000040000FA\n"      // linear base 0
      ":0100060055A4\n"        // 0x0006
      ":0400000300000000F9\n"  // start address: ignored
      ":00000001FF\n"
      ":0100070011E7\n";  // after the end: ignored
  const std::optional<FirmwareImage> second = ParseIntelHex(segmented, &error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(second->bytes, (std::map<std::uint16_t, std::uint8_t>{{0x1005, 0xAA}, {0x0006, 0x55}}));
}

TEST(ParseIntelHex, RefusesWhatItCannotTrust) {
  // The wrong byte count, the unknown type and both range rows carry correct checksums, so the
  // expected fault is the one found. Two bytes at FFFF would need address 0x10000.
  const struct {
    const char* hex;
    const char* error;
  } cases[] = {
      {":0400100001020304E3\n:00000001FF\n", "line 1: checksum wrong"},
      {"0400100001020304E2\n:00000001FF\n", "line 1: no ':' at the start"},
      {":0500100001020304E1\n:00000001FF\n", "line 1: byte count does not match"},
      {":04001000010203G4E2\n:00000001FF\n", "line 1: not a hex digit"},
      {":00000006FA\n:00000001FF\n", "line 1: unknown record type"},
      {":020000040001F9\n:0100000011EE\n:00000001FF\n", "line 2: address beyond 64 KiB"},
      {":02FFFF001122CD\n:00000001FF\n", "line 1: address beyond 64 KiB"},
      {":0400100001020304E2\n", "line 1: no end record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    std::string error;
    EXPECT_FALSE(ParseIntelHex(c.hex, &error));
    EXPECT_EQ(error, c.error);
  }
  // The error pointer may be null even when parsing fails.
  EXPECT_FALSE(ParseIntelHex("x", nullptr));
}

TEST(UpdatePacker, PlainFileIsRecordLinesByAddress) {
  FirmwareImage image = firmware::ImageFromBinary(std::string("\x12\xAB", 2), 0x0040);
  // Added last but expected first, since the output follows the addresses.
  image.bytes[0x0001] = 0x05;
  EXPECT_EQ(firmware::PackPlain(image), "0001:0005\r\n0040:0012\r\n0041:00AB\r\n");
  // Only 0xFFFE and 0xFFFF exist; the other two bytes are dropped and do not wrap to address 0.
  EXPECT_EQ(firmware::ImageFromBinary(std::string(4, 'x'), 0xFFFE).bytes.size(), 2u);
}

TEST(UpdatePacker, ScrambledFileDescramblesIntoValidRecords) {
  testing::UpdateRig rig;
  const FirmwareImage image = testing::TestImage(0x0123, 300, 9);
  for (int type : {0x20, 0x21}) {
    SCOPED_TRACE(type);
    const std::string bytes = firmware::PackScrambled(image, type);
    ASSERT_EQ(bytes.size(), 160 + 8 * image.bytes.size() + 8);
    // In a plain file the fifth byte is the first record's colon; a scrambled file must not look
    // the same there.
    EXPECT_NE(bytes[4], ':');
    firmware::UpdateFile& file = rig.rig().app().update_file();
    file.state().update_path = rig.Write("V.upd", bytes);
    ASSERT_EQ(file.CheckUpdateFile(type), 0);

    firmware::UpdateFiles files;
    files.kind = firmware::UpdateFileKind::kScrambled;
    files.update = firmware::OpenFile(file.state().update_path, "rb");
    files.temp.Open(file.TempFilePath());
    std::fseek(files.update.get(), 160, SEEK_SET);
    FirmwareImage read_back;
    // Ends at the end record. An extra or lost record would make the images differ below.
    while (file.ReadUpdateLine(files) == 0) {
      const firmware::ParsedRecord record = file.ParseUpdateLine();
      ASSERT_EQ(record.kind, firmware::ParsedRecord::Kind::kValid);
      read_back.bytes[record.address] = record.data;
    }
    EXPECT_EQ(read_back.bytes, image.bytes);
  }
  EXPECT_EQ(firmware::PackScrambled(image, 0x40), "");
}

TEST(UpdatePacker, FileNameNamesTheCompatibleVersions) {
  EXPECT_EQ(firmware::UpdateFileName('V', 0x2005, 0x2105), "V2005_2105.upd");
  EXPECT_EQ(firmware::UpdateFileName('U', 0x20AB, std::nullopt), "U20AB.upd");
  EXPECT_EQ(firmware::VersionsFromName(firmware::UpdateFileName('V', 0x2005, 0x2105)),
            (firmware::CompatibleVersions{0x2005, 0x2105}));
  EXPECT_EQ(firmware::VersionsFromName(firmware::UpdateFileName('V', 0x0021, std::nullopt)),
            (firmware::CompatibleVersions{0x0021, std::nullopt}));
}

}  // namespace
}  // namespace orv
