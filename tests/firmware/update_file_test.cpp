/*
 * Drives UpdateFile through an UpdateRig, from the chosen path to the parsed record. The calls
 * share the object's state: a test puts a path in update_path, StoreUpdatePath and CheckUpdateFile
 * read and may rewrite it, ReadUpdateLine fills record_line, and ParseUpdateLine decodes that
 * buffer. For a scrambled file the order matters: CheckUpdateFile with the controller type, a seek
 * past the 160-byte header, then the reads. TempLineFile, through which scrambled records pass, is
 * tested alone at the end.
 */
#include "firmware/update_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "firmware/update_fixture.h"
#include "firmware/update_packer.h"

namespace orv {
namespace {

using firmware::CompatibleVersions;
using firmware::ParsedRecord;
using firmware::UpdateFile;
using firmware::UpdateFileKind;
using firmware::UpdateFiles;
using testing::ReadBytes;
using testing::UpdateRig;

UpdateFile& File(UpdateRig& rig) {
  return rig.rig().app().update_file();
}

// StoreUpdatePath ------------------------------------------------------------

TEST(StoreUpdatePath, CutsAfterTheExtensionInAnyCaseAndWritesTheSetupFile) {
  UpdateRig rig;
  // Only the .bak file exists, so the result 0 shows that the path is looked up as given and cut
  // afterwards.
  const std::string path = rig.Write("V2005_2105.UPD.bak", "x");
  File(rig).state().update_path = path;
  EXPECT_EQ(File(rig).StoreUpdatePath(), 0);
  const std::string cut = rig.File("V2005_2105.UPD");
  EXPECT_EQ(File(rig).state().update_path, cut);
  EXPECT_EQ(File(rig).state().update_file_name, "V2005_2105.UPD");
  const std::string setup = ReadBytes(rig.File("dediriv.cfg"));
  // For a path of n characters the field starts at byte 64, its closing zero is at 64 + n, and
  // twenty blanks follow from 65 + n.
  ASSERT_GE(setup.size(), 64 + cut.size() + 21);
  EXPECT_EQ(setup.substr(30, 2), "\r\n");
  EXPECT_EQ(setup.substr(64, cut.size() + 1), cut + std::string(1, '\0'));
  EXPECT_EQ(setup.substr(64 + cut.size() + 1, 20), std::string(20, ' '));
}

TEST(StoreUpdatePath, IntegrityCheckReadsTheCutPathOnThisPlatform) {
  // ".UPD" keeps its case: the check must read the same file as the update.
  UpdateRig rig;
  const std::string bytes = firmware::PackScrambled(testing::TestImage(0, 4), 0x21);
  // StoreUpdatePath needs the .bak file to exist, while CheckUpdateFile opens the cut path, so the
  // same bytes are written under both names.
  rig.Write("V2105.UPD.bak", bytes);
  rig.Write("V2105.UPD", bytes);
  File(rig).state().update_path = rig.File("V2105.UPD.bak");
  ASSERT_EQ(File(rig).StoreUpdatePath(), 0);
  EXPECT_EQ(File(rig).CheckUpdateFile(0x21), 0);
  EXPECT_EQ(File(rig).state().update_path, rig.File("V2105.UPD"));
}

TEST(StoreUpdatePath, BothSeparatorsEndTheDirectory) {
  UpdateRig rig;
  // A backslash is a separator on Windows and an ordinary file-name
  // character elsewhere, where it still counts: "dir" exists for both.
  std::filesystem::create_directory(rig.File("dir"));
  const std::string path = rig.Write("dir\\V1234.upd", "x");
  File(rig).state().update_path = path;
  EXPECT_EQ(File(rig).StoreUpdatePath(), 0);
  EXPECT_EQ(File(rig).state().update_file_name, "V1234.upd");
}

// The test passes a relative path, which resolves against the working directory and not the rig's
// directory, so the file has to be made here.
class StoreInWorkingDirectory : public ::testing::Test {
 protected:
  // A file named just ".upd" beside the test program, removed again.
  void SetUp() override { std::fclose(std::fopen(".upd", "w")); }
  void TearDown() override { std::remove(".upd"); }
};

TEST_F(StoreInWorkingDirectory, PathThatIsOnlyTheExtensionIsNotStored) {
  UpdateRig rig;
  File(rig).state().update_file_name = "V2105.upd";
  File(rig).state().update_path = ".upd";
  // The file exists, so the refusal comes from the extension standing at index 0 with no name
  // before it.
  EXPECT_EQ(File(rig).StoreUpdatePath(), 1);
  EXPECT_EQ(File(rig).state().update_file_name, "V2105.upd");
  EXPECT_EQ(ReadBytes(rig.File("dediriv.cfg")).size(), 4u);  // only the port name
}

TEST(StoreUpdatePath, RefusalsLeaveTheNameOrSetItAsTheyShould) {
  UpdateRig rig;
  UpdateFile& file = File(rig);
  file.state().update_file_name = "old.upd";
  struct Case {
    std::string path;
    int result;
    std::string name_after;
  };
  // The padding is counted from this prefix, so ".upd" lands at the same index wherever the
  // temporary directory is. With a prefix of 40 characters, 210 letters follow and ".upd" starts
  // at index 250. The prefix must not exceed 250 characters, or the unsigned subtraction wraps.
  const std::string dir = rig.File("");
  // ".upd" may start at the 251st character, not at the 252nd.
  const std::string at251 = dir + std::string(250 - dir.size(), 'a') + ".upd";
  const std::string at252 = dir + std::string(251 - dir.size(), 'b') + ".upd";
  // Both files are really written, so at252 is refused for its length and not because it is
  // missing.
  rig.Write(at251.substr(dir.size()), "x");
  rig.Write(at252.substr(dir.size()), "x");
  // The rows share one state and depend on their order: at251 is the only one that changes the
  // name, so it has to stay last.
  const Case cases[] = {
      {"", 1, "old.upd"},
      {rig.File("missing.upd"), 1, "old.upd"},
      {rig.Write("firmware.bin", "x"), 1, "old.upd"},
      {at252, 1, "old.upd"},
      // Found, but too long for the setup file: the name is already taken.
      {at251, 1, at251.substr(dir.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    file.state().update_path = c.path;
    EXPECT_EQ(file.StoreUpdatePath(), c.result);
    EXPECT_EQ(file.state().update_file_name, c.name_after);
  }
}

TEST(ChooseUpdateFile, TakesANonEmptyNameOfTheChooser) {
  UpdateRig rig;
  UpdateFile& file = File(rig);
  file.state().update_path = "before";
  // Each ChooseUpdateFile call takes the next queued answer, so the order here matches the order
  // of the four calls below.
  rig.desktop().QueueChosenFile(std::nullopt);
  rig.desktop().QueueChosenFile(std::string());
  rig.desktop().QueueChosenFile(std::string(300, 'x'));  // longer than the chooser holds
  rig.desktop().QueueChosenFile(std::string("/x/V2105.upd"));
  EXPECT_EQ(file.ChooseUpdateFile(), 0);
  EXPECT_EQ(file.ChooseUpdateFile(), 0);
  EXPECT_EQ(file.ChooseUpdateFile(), 0);
  EXPECT_EQ(file.state().update_path, "before");
  // Here 1 means that a path was taken, the reverse of StoreUpdatePath and CheckUpdateFile, where
  // 0 is success.
  EXPECT_EQ(file.ChooseUpdateFile(), 1);
  EXPECT_EQ(file.state().update_path, "/x/V2105.upd");
}

// Versions from the name -----------------------------------------------------

TEST(VersionsFromName, ReadsTwoGroupsOfAtMostFourHexDigits) {
  struct Case {
    std::string name;
    CompatibleVersions versions;
  };
  // The groups are independent: "Vwxyz_2105.upd" has no first version but still gives 0x2105 as
  // the second. Digits count in either case, and a short group is read as it stands, so "V21"
  // gives 0x21.
  const Case cases[] = {
      {"V2005_2105.upd", {0x2005, 0x2105}},
      {"V2105.upd", {0x2105, std::nullopt}},  // "upd" holds no digit
      {"Vwxyz_2105.upd", {std::nullopt, 0x2105}},
      {"v2a05_21F5.upd", {0x2A05, 0x21F5}},
      {"V21", {0x21, std::nullopt}},
      {"V", {std::nullopt, std::nullopt}},
      {"", {std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(firmware::VersionsFromName(c.name), c.versions);
  }
}

// Record lines -----------------------------------------------------------------

TEST(ParseUpdateLine, ClassifiesByColonThenCharacters) {
  UpdateRig rig;
  UpdateFile& file = File(rig);
  using K = ParsedRecord::Kind;
  struct Case {
    std::string line;
    K kind;
    int address;
    int data;
  };
  // A record is four address digits, a colon at index 4 and four data digits, of which the last
  // two make the byte. Text after the ninth character is ignored. The colon is tested first, so
  // "00000012" is a missing colon, while "0000:001" has its colon and fails on the absent ninth
  // character.
  const Case cases[] = {
      {"0000:0012", K::kValid, 0x0000, 0x12},
      {"3FFF:00FF\n", K::kValid, 0x3FFF, 0xFF},
      {"1234:AB56 and more", K::kValid, 0x1234, 0x56},  // 6-7 checked, not used
      {"00000012", K::kMissingColon, 0, 0},
      {"0000", K::kMissingColon, 0, 0},
      {"", K::kMissingColon, 0, 0},
      {"0000:001", K::kBadCharacter, 0, 0},
      {"abcd:0012", K::kBadCharacter, 0, 0},  // lower case
      {"0000:0G12", K::kBadCharacter, 0, 0},
      {"0000:00 1", K::kBadCharacter, 0, 0},
      // 0x3A to 0x40 pass the range; the digits before one make the number,
      // a field that begins with one holds none.
      {"12;4:0012", K::kValid, 0x12, 0x12},
      {"0000:0;12", K::kValid, 0x0000, 0x12},
      {"0000:001@", K::kValid, 0x0000, 0x01},
      {";000:0012", K::kBadCharacter, 0, 0},
      {"0000:00?2", K::kBadCharacter, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto& line = file.state().record_line;
    // The buffer is shared by all rows. Without the clearing, "0000:001" would still find the '6'
    // left at index 8 by "1234:AB56 and more" and pass as valid.
    line.fill('\0');
    std::copy(c.line.begin(), c.line.end(), line.begin());
    const ParsedRecord record = file.ParseUpdateLine();
    EXPECT_EQ(record.kind, c.kind);
    // The zeros in the refused rows are placeholders; only the kind is checked there.
    if (c.kind == K::kValid) {
      EXPECT_EQ(record.address, c.address);
      EXPECT_EQ(record.data, c.data);
    }
  }
}

// Collects records until ReadUpdateLine returns nonzero. Each one is copied out because the next
// read reuses record_line. An empty string in the result is a blank line, not the end.
std::vector<std::string> ReadAll(UpdateFile& file, UpdateFiles& files) {
  std::vector<std::string> lines;
  while (file.ReadUpdateLine(files) == 0) lines.emplace_back(file.state().record_line.data());
  return lines;
}

TEST(ReadUpdateLine, PlainLinesEndAtLineEndsAndLongOnesAreCutSafely) {
  UpdateRig rig;
  const std::string long_line = "0000:0011" + std::string(200, '7');
  // CR LF must count as one line end, since no empty record is expected after the long line,
  // whereas LF LF leaves one between 0002 and 0003. A lone CR ends a line too.
  const std::string path =
      rig.Write("plain.upd", long_line + "\r\n0001:0022\r0002:0033\n\n0003:0044" +
                                 std::string(1, '\0') + "0004:0055\n");
  UpdateFiles files;
  files.kind = UpdateFileKind::kPlain;
  files.update = firmware::OpenFile(path, "r");
  const std::vector<std::string> lines = ReadAll(File(rig), files);
  // The long line keeps 79 characters; the rest up to its end is skipped.
  // A blank line is an empty record; a zero byte ends the records.
  EXPECT_EQ(lines, (std::vector<std::string>{long_line.substr(0, 79), "0001:0022", "0002:0033", "",
                                             "0003:0044"}));
}

TEST(ReadUpdateLine, ScrambledRecordsComeThroughTheTemporaryFile) {
  UpdateRig rig;
  std::string bytes = firmware::PackScrambled(testing::TestImage(0x0100, 3), 0x21);
  // The packed file has 160 + 3 * 8 + 8 = 192 bytes, and 184 remain after this, so reading has to
  // stop at the end of the file instead of at an end record.
  bytes.resize(bytes.size() - 8);  // drop the end record
  bytes += "123";                  // an incomplete record (a whole word would count in the sum)
  const std::string path = rig.Write("V2105.upd", bytes);
  UpdateFile& file = File(rig);
  file.state().update_path = path;
  // The controller type is passed only here. ReadUpdateLine takes none, so this call has to come
  // before the reads.
  ASSERT_EQ(file.CheckUpdateFile(0x21), 0);

  UpdateFiles files;
  files.kind = UpdateFileKind::kScrambled;
  files.update = firmware::OpenFile(path, "rb");
  files.temp.Open(file.TempFilePath());
  ASSERT_TRUE(files.temp);
  EXPECT_EQ(std::filesystem::path(file.TempFilePath()).parent_path(), rig.rig().dir().path());
  std::fseek(files.update.get(), 160, SEEK_SET);
  const auto image = testing::TestImage(0x0100, 3);
  std::vector<std::string> expected;
  // Lines from a scrambled file keep a line feed, unlike plain ones. Address 0x0100 holds (256 *
  // 37 + 5) & 0xFF = 0x05, which gives "0100:0005\n".
  for (const auto& [address, data] : image.bytes) {
    char line[16];
    std::snprintf(line, sizeof line, "%04X:00%02X\n", static_cast<unsigned>(address),
                  static_cast<unsigned>(data));
    expected.push_back(line);
  }
  EXPECT_EQ(ReadAll(file, files), expected);

  // The header counts as 20 records; the incomplete record does not count.
  firmware::CFile again = firmware::OpenFile(path, "rb");
  // The 187 bytes make 23 whole groups of eight, 160 / 8 = 20 for the header and 3 for the
  // records, with 3 bytes left over.
  EXPECT_EQ(firmware::CountScrambledRecords(again.get()), 23);
}

TEST(ReadUpdateLine, LineFeedOrZeroInATextWordEndsTheLine) {
  UpdateRig rig;
  const std::string path = rig.Write("V2105.upd", testing::ScrambleLines({"00\n0:0011",
                                                                          "0000:00\0"
                                                                          "1"},
                                                                         0x21));
  UpdateFile& file = File(rig);
  file.state().update_path = path;
  ASSERT_EQ(file.CheckUpdateFile(0x21), 0);
  UpdateFiles files;
  files.kind = UpdateFileKind::kScrambled;
  files.update = firmware::OpenFile(path, "rb");
  files.temp.Open(file.TempFilePath());
  std::fseek(files.update.get(), 160, SEEK_SET);
  ASSERT_EQ(file.ReadUpdateLine(files), 0);
  EXPECT_EQ(std::string(file.state().record_line.data()), "00\n");
  EXPECT_EQ(file.ParseUpdateLine().kind, ParsedRecord::Kind::kMissingColon);
  // The rest of the first record, "0:0011", is dropped: the next read starts at the next record,
  // so a stray line feed cannot shift those that follow.
  ASSERT_EQ(file.ReadUpdateLine(files), 0);
  EXPECT_EQ(std::string(file.state().record_line.data()), "0000:00");
  EXPECT_EQ(file.ParseUpdateLine().kind, ParsedRecord::Kind::kBadCharacter);
  EXPECT_EQ(file.ReadUpdateLine(files), -1);
}

// Integrity check ----------------------------------------------------------------

TEST(CheckUpdateFile, SumCoversTheHeaderButTheFreeWords) {
  UpdateRig rig;
  UpdateFile& file = File(rig);
  const std::string good = firmware::PackScrambled(testing::TestImage(0, 70), 0x20);
  struct Case {
    const char* what;
    std::size_t offset;  // byte whose bit 4 is flipped; npos: none
    int controller_type;
    int result;
  };
  // The sum skips bytes 76 to 87. The check word at 80 lies in that gap because it holds the sum,
  // and the words on either side of it may change freely. The stored sum is combined with a key
  // that depends on the controller type, so an intact file fails for the other type.
  const Case cases[] = {
      {"as packed", std::string::npos, 0x20, 0},
      {"other type's key", std::string::npos, 0x21, 1},
      {"covered head", 10, 0x20, 1},
      {"free word at 76", 77, 0x20, 0},
      {"free word at 84", 84, 0x20, 0},
      {"check word", 81, 0x20, 1},
      {"seed word", 89, 0x20, 1},
      {"rest of the header", 150, 0x20, 1},
      {"a record", 300, 0x20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from the good bytes each time keeps the flips from adding up.
    std::string bytes = good;
    if (c.offset != std::string::npos) bytes[c.offset] = static_cast<char>(bytes[c.offset] ^ 0x10);
    file.state().update_path = rig.Write("V2005.upd", bytes);
    rig.desktop().ClearTranscript();
    EXPECT_EQ(file.CheckUpdateFile(c.controller_type), c.result);
    EXPECT_EQ(rig.Boxes(), c.result == 0 ? std::vector<std::string>{}
                                         : std::vector<std::string>{"ERROR:|wrong file, code12!"});
  }
}

TEST(CheckUpdateFile, ShortOrMissingFilesFail) {
  UpdateRig rig;
  UpdateFile& file = File(rig);
  // Ninety bytes end inside the 160-byte header, so the file opens but cannot pass the check; the
  // missing file below fails earlier, with a box of its own.
  file.state().update_path = rig.Write("V2005.upd", std::string(90, '\0'));
  EXPECT_EQ(file.CheckUpdateFile(0x20), 1);
  file.state().update_path = rig.File("missing.upd");
  EXPECT_EQ(file.CheckUpdateFile(0x20), 1);
  EXPECT_EQ(rig.Boxes(), (std::vector<std::string>{"ERROR:|wrong file, code12!",
                                                   "ERROR!|Cannot open input file"}));
  // Another ending is replaced by "upd".
  file.state().update_path = rig.File("V2005.bin");
  file.CheckUpdateFile(0x20);
  EXPECT_EQ(file.state().update_path, rig.File("V2005.upd"));
}

TEST(CheckUpdateFile, FileLongerThanAnyFlashFails) {
  // One record for each byte below the boot loader is the most a real file
  // holds; one more and the check stops reading, whatever the sum.
  UpdateRig rig;
  UpdateFile& file = File(rig);
  // The packer gives both files a matching sum, so the second can fail only for its length: 131248
  // bytes against 160 + 8 * 0x4000 + 8 = 131240.
  for (const auto& [bytes, result] : {std::pair{0x4000, 0}, std::pair{0x4001, 1}}) {
    SCOPED_TRACE(bytes);
    file.state().update_path =
        rig.Write("V2005.upd", firmware::PackScrambled(testing::TestImage(0, bytes), 0x20));
    rig.desktop().ClearTranscript();
    EXPECT_EQ(file.CheckUpdateFile(0x20), result);
    EXPECT_EQ(rig.Boxes(), result == 0 ? std::vector<std::string>{}
                                       : std::vector<std::string>{"ERROR:|wrong file, code12!"});
  }
}

TEST(CheckUpdateFile, TypeKeyKeepsItsValueForOtherTypes) {
  UpdateRig rig;
  UpdateFile& file = File(rig);
  file.state().update_path = rig.Write("V.upd", firmware::PackScrambled({}, 0x20));
  EXPECT_EQ(file.state().type_key, 0u);
  file.CheckUpdateFile(0x40);
  EXPECT_EQ(file.state().type_key, 0u);
  file.CheckUpdateFile(0x20);
  EXPECT_EQ(file.state().type_key, firmware::kTypeKey20);
  // A type without a key leaves the last one in place, so this check passes with the key that the
  // 0x20 call set.
  EXPECT_EQ(file.CheckUpdateFile(0xFF), 0);
  EXPECT_EQ(file.state().type_key, firmware::kTypeKey20);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(TempLineFile, MappedAndStreamRoundTripsAgreeAndLeaveTheLastRecordInTheFile) {
  testing::TempDir dir;
  const std::string path = dir.File("temp.tmp");
  // In the third literal "\000" is a single octal escape, so the text is two digits, a zero byte
  // and "0:0011\n". The explicit length 10 keeps the string from ending at the zero.
  const std::string records[] = {"0000:0011\n", "00\n0:0011\n", std::string("00\0000:0011\n", 10),
                                 "1234:5678\n"};
  for (bool mapped : {true, false}) {
    SCOPED_TRACE(mapped);
    firmware::TempLineFile temp(mapped);
    ASSERT_TRUE(temp.Open(path));
    std::vector<std::string> lines;
    for (const std::string& record : records) {
      std::array<char, 80> line{};
      temp.RoundTrip(reinterpret_cast<const unsigned char*>(record.data()), record.size(),
                     line.data(), line.size());
      lines.emplace_back(line.data());
      // Comparing the whole file shows that a record replaces the one before it instead of being
      // appended, and that it can be read while temp is still open.
      EXPECT_EQ(testing::ReadBytes(path), record);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"0000:0011\n", "00\n", "00", "1234:5678\n"}));
    // A short line buffer cuts as fgets does.
    std::array<char, 5> short_line{};
    temp.RoundTrip(reinterpret_cast<const unsigned char*>(records[0].data()), 10, short_line.data(),
                   short_line.size());
    EXPECT_EQ(std::string(short_line.data()), "0000");
    temp.Close();
  }
}

}  // namespace
}  // namespace orv
