// dediriv.cfg byte for byte: the port name at start-up, the update path and
// the motor data, and what happens when the file cannot be reached.
#include "shell/setup_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "resources/control_ids.h"
#include "support/rig.h"

namespace orv {
namespace {

using testing::ReadBytes;
using testing::Rig;
using testing::RigOptions;
using testing::WriteBytes;

std::string Zeros(std::size_t n) {
  return std::string(n, '\0');
}

// The motor-data field as the program writes it.
std::string MotorField(const std::string& poles, const std::string& ratio) {
  return poles + Zeros(2) + ratio;
}

// A rig whose setup file holds `initial` (nullopt: no file) before start-up.
struct FileRig {
  FileRig(std::optional<std::string> initial, bool parallel) : rig(Options(parallel)) {
    if (initial) WriteBytes(rig.SetupFilePath(), *initial);
    rig.OpenMainWindow();
  }
  static RigOptions Options(bool parallel) {
    RigOptions options;
    options.setup_port = "";
    options.parallel_adapter = parallel;
    return options;
  }
  std::string Bytes() const { return ReadBytes(rig.SetupFilePath()); }
  shell::SetupFile& file() { return rig.app().setup_file(); }
  Rig rig;
};

struct StartCase {
  const char* name;
  std::optional<std::string> initial;
  bool parallel;  // a parallel port can be reached
  std::string after;
  std::string port_name;
};

class PortNameAtStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(PortNameAtStart, IsReadAndWrittenBack) {
  const StartCase c = GetParam();
  FileRig f(c.initial, c.parallel);
  EXPECT_EQ(f.Bytes(), c.after);
  EXPECT_EQ(f.rig.link_state().port_name, c.port_name);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PortNameAtStart,
    ::testing::Values(StartCase{"NewWithoutParallel", std::nullopt, false, "COM2", "COM2"},
                      StartCase{"NewWithParallel", std::nullopt, true, "0378", "0378"},
                      StartCase{"ParallelNameUnreachable", "0378", false, "COM2", "COM2"},
                      StartCase{"ParallelNameReachable", "0378", true, "0378", "0378"},
                      StartCase{"OtherParallelName", "03BC\r\n", true, "03BC\r\n", "03BC"},
                      StartCase{"ComNameWithLineBreak", "COM5\r\n" + Zeros(3) + "tail", false,
                                "COM5\r\n" + Zeros(3) + "tail", "COM5"},
                      StartCase{"ParallelNameWithTail", "0378\r\nxyz", false, "COM2\r\nxyz",
                                "COM2"},
                      StartCase{"UnknownComName", "COM9", false, "COM9", "COM9"},
                      StartCase{"NoComName", "XYZW", false, "COM2", "COM2"},
                      StartCase{"EmptyWithoutParallel", "", false, "COM2", "COM2"},
                      StartCase{"EmptyWithParallel", "", true, "", ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(PortNameAtStart, NewFileWithParallelSelectsTheParallelAdapter) {
  FileRig f(std::nullopt, true);
  EXPECT_EQ(f.rig.link_state().port_kind, link::PortKind::kParallel);
  EXPECT_EQ(f.rig.link_state().parallel_base, 0x378);
  for (int item = res::kPortCom1Item; item <= res::kPortCom8Item; ++item) {
    EXPECT_FALSE(f.rig.main().IsMenuItemChecked(item)) << item;
  }
}

// Places where no file can be opened or created: a missing directory, and a
// "directory" that is a regular file (root ignores permission bits, so a
// read-only directory would not do).
class UnreachableFile : public ::testing::TestWithParam<bool> {
 protected:
  static std::string StartDirectory(const testing::TempDir& scratch, bool under_file) {
    if (!under_file) return scratch.File("missing");
    WriteBytes(scratch.File("plain"), "x");
    return scratch.File("plain") + "/sub";
  }
};

TEST_P(UnreachableFile, StartUpUsesTheDefaultAndWritesNothing) {
  testing::TempDir scratch;
  for (bool parallel : {false, true}) {
    RigOptions options;
    options.setup_port = "";
    options.parallel_adapter = parallel;
    options.start_directory = StartDirectory(scratch, GetParam());
    Rig rig(options);
    rig.OpenMainWindow();
    EXPECT_EQ(rig.link_state().port_name, parallel ? "0378" : "COM2");
    EXPECT_FALSE(std::filesystem::exists(scratch.File("missing")));
    EXPECT_EQ(ReadBytes(scratch.File("plain")), GetParam() ? "x" : "");
    EXPECT_TRUE(rig.desktop().MessageBoxes().empty());
  }
}

TEST_P(UnreachableFile, MotorDataShowsTheOpenErrorAndKeepsTheValues) {
  testing::TempDir scratch;
  RigOptions options;
  options.start_directory = StartDirectory(scratch, GetParam());
  Rig rig(options);
  rig.OpenMainWindow();
  shell::SetupFile& file = rig.app().setup_file();

  shell::MotorData data{6, 3.5f};
  file.LoadMotorData(&data);
  EXPECT_EQ(data.poles, 6);
  EXPECT_EQ(data.gear_ratio, 3.5f);
  EXPECT_EQ(file.StoreMotorData(4, 2.0f), 1);
  EXPECT_EQ(file.WriteUpdatePath("/tmp/a.upd"), 1);  // silent
  file.SavePortName("COM3");                         // silent

  const std::vector<ui::DesktopEvent> boxes = rig.desktop().MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const ui::DesktopEvent& box : boxes) {
    EXPECT_EQ(box.text, "open error 'dediriv.cfg'");
    EXPECT_EQ(box.caption, "Error!");
    EXPECT_EQ(box.owner, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(scratch.File("missing")));
}

INSTANTIATE_TEST_SUITE_P(Places, UnreachableFile, ::testing::Values(false, true),
                         [](const auto& param_info) {
                           return param_info.param ? "UnderARegularFile" : "MissingDirectory";
                         });

TEST(MotorData, LoadOnANewFileWritesTheDefaults) {
  FileRig f("COM1", false);
  shell::MotorData data{0, 0.0f};
  f.file().LoadMotorData(&data);
  EXPECT_EQ(data.poles, 2);
  EXPECT_EQ(data.gear_ratio, 1.0f);
  EXPECT_EQ(f.Bytes(), "COM1" + Zeros(252) + MotorField(" 2", "1.00"));
  EXPECT_EQ(f.Bytes().size(), 264u);
}

struct FieldCase {
  std::string field;  // from offset 256 to the end
  int poles;
  float ratio;
  std::string normalised;
};

class MotorDataFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(MotorDataFields, ReadWithDefaultsAndWrittenBackInNormalForm) {
  const FieldCase c = GetParam();
  const std::string head = "COM1" + Zeros(252);
  FileRig f(head + c.field, false);
  shell::MotorData data;
  f.file().LoadMotorData(&data);
  EXPECT_EQ(data.poles, c.poles);
  EXPECT_FLOAT_EQ(data.gear_ratio, c.ratio);
  EXPECT_EQ(f.Bytes(), head + c.normalised);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MotorDataFields,
    ::testing::Values(FieldCase{MotorField(" 0", "1.00"), 2, 1.0f, MotorField(" 2", "1.00")},
                      FieldCase{MotorField("14", "12.50"), 14, 12.5f, MotorField("14", "12.50")},
                      FieldCase{MotorField(" 6", "0.00"), 6, 1.0f, MotorField(" 6", "1.00")},
                      FieldCase{MotorField("xx", "abc"), 2, 1.0f, MotorField(" 2", "1.00")},
                      FieldCase{MotorField(" 8", "2,5"), 8, 2.0f, MotorField(" 8", "2.00")},
                      FieldCase{MotorField("12", "nan"), 12, 1.0f, MotorField("12", "1.00")},
                      // Too large for a float: no number, not infinity.
                      FieldCase{MotorField("12", "223E5222"), 12, 1.0f, MotorField("12", "1.00")},
                      FieldCase{MotorField("10", "3.14159265"), 10, 3.1415926f,
                                MotorField("10", "3.14")},
                      FieldCase{" 4", 4, 1.0f, MotorField(" 4", "1.00")}));

// The ratio field has no terminator: a shorter text must not leave the tail
// of a longer one behind.
TEST(MotorData, AShorterRatioReadsBackAsWritten) {
  FileRig f("COM1", false);
  ASSERT_EQ(f.file().StoreMotorData(12, 123.45f), 0);
  ASSERT_EQ(f.Bytes(), "COM1" + Zeros(252) + MotorField("12", "123.45"));
  ASSERT_EQ(f.file().StoreMotorData(12, 1.0f), 0);
  EXPECT_EQ(f.Bytes(), "COM1" + Zeros(252) + MotorField("12", "1.00"));
  shell::MotorData data;
  f.file().LoadMotorData(&data);
  EXPECT_EQ(data.gear_ratio, 1.0f);
  EXPECT_TRUE(f.rig.desktop().MessageBoxes().empty());
}

// The file with the port name, the motor data and an update path of `n`
// characters as the program writes them.
std::string WithPath(const std::string& motor, const std::string& path, std::size_t blanks) {
  std::string bytes =
      "COM1" + Zeros(26) + "\r\n" + Zeros(32) + path + Zeros(1) + std::string(blanks, ' ');
  bytes += Zeros(256 - bytes.size());
  return bytes + motor;
}

TEST(UpdatePath, AHundredCharactersFillBytes64To184) {
  FileRig f("COM1", false);
  ASSERT_EQ(f.file().StoreMotorData(14, 12.5f), 0);
  const std::string path = "/" + std::string(95, 'p') + ".upd";
  ASSERT_EQ(path.size(), 100u);
  EXPECT_EQ(f.file().WriteUpdatePath(path), 0);
  const std::string bytes = f.Bytes();
  EXPECT_EQ(bytes, WithPath(MotorField("14", "12.50"), path, 20));
  EXPECT_EQ(bytes.substr(64, 121), path + Zeros(1) + std::string(20, ' '));
  EXPECT_EQ(bytes[185], '\0');
}

TEST(UpdatePath, OnAShortFileGrowsWithZeros) {
  FileRig f("COM1", false);
  EXPECT_EQ(f.file().WriteUpdatePath("C:/fw/a.upd"), 0);
  EXPECT_EQ(f.Bytes(), "COM1" + Zeros(26) + "\r\n" + Zeros(32) + "C:/fw/a.upd" + Zeros(1) +
                           std::string(20, ' '));
}

struct LongPathCase {
  std::size_t length;
  int result;
  std::size_t blanks;
};

class LongUpdatePath : public ::testing::TestWithParam<LongPathCase> {};

// The path field ends at 255: blanks give way first, a path that still does
// not fit is refused; the motor data at 256 is never touched.
TEST_P(LongUpdatePath, NeverReachesTheMotorData) {
  const LongPathCase c = GetParam();
  FileRig f("COM1", false);
  ASSERT_EQ(f.file().StoreMotorData(14, 12.5f), 0);
  const std::string before = f.Bytes();
  const std::string path(c.length, 'q');
  EXPECT_EQ(f.file().WriteUpdatePath(path), c.result);
  const std::string motor = MotorField("14", "12.50");
  if (c.result == 0) {
    EXPECT_EQ(f.Bytes(), WithPath(motor, path, c.blanks));
  } else {
    EXPECT_EQ(f.Bytes(), before);
  }
  EXPECT_EQ(f.Bytes().substr(256), motor);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongUpdatePath,
                         ::testing::Values(LongPathCase{171, 0, 20}, LongPathCase{172, 0, 19},
                                           LongPathCase{191, 0, 0}, LongPathCase{192, 1, 0},
                                           LongPathCase{400, 1, 0}));

}  // namespace
}  // namespace orv
