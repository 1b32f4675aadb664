// The drop-out sweep: for every byte N a command sends, the emulated
// controller stops answering after N bytes (a cable pulled, a flat
// receiver battery). Each run must end with a message, or for a Read with
// the form a Read of those bytes shows; close every file it opened; leave
// temp.tmp only where a stopped update leaves it; and the next command must
// work the moment the link is back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "firmware/update_fixture.h"
#include "firmware/update_packer.h"
#include "resources/control_ids.h"
#include "settings/form_reader.h"
#include "settings/settings_fixture.h"
#include "support/open_files.h"

namespace orv {
namespace {

using namespace orv::res;
using testing::UpdateRig;
using Kind = sim::DecodedCommand::Kind;
using Cells = std::array<std::uint8_t, sim::kCellCount>;

constexpr std::uint8_t kRead = 0x55;                     // 'U'
constexpr std::uint8_t kWrite = 0x56;                    // 'V'
constexpr std::uint8_t kPageWrite = 0x58;                // 'X'
constexpr std::uint8_t kErased = 0xFF;                   // what a silent data line reads as
constexpr std::uint64_t kMaxCommandNs = 30'000'000'000;  // far beyond any command

const std::string kNoConnection = "ERROR!|no connection!";
const std::string kWritingError = "Error!|writing error!";
const std::string kStartQuestion = "Warning!|Start Update?";

// A command under the sweep: what comes before it with the link sound, and
// the command itself.
struct Command {
  sim::ControllerModel model = sim::DefaultControllerModel();
  std::function<void(UpdateRig&)> prepare = [](UpdateRig&) {};
  std::function<void(UpdateRig&)> run;
};

// One run of the command, the controller silent after `n` of its bytes
// (no limit: the run without a drop-out).
struct Run {
  Run(const Command& command, std::optional<std::uint64_t> n) : rig(OptionsFor(command)) {
    command.prepare(rig);
    cells_before = rig.controller().model().cells;
    rig.desktop().ClearTranscript();
    rig.controller().ClearLog();
    rig.boot_loader().ClearLog();
    fds_before = testing::OpenFileDescriptors();
    const std::uint64_t start_ns = rig.rig().clock().NowNs();
    if (n) rig.controller().faults().silent_after_bytes = rig.controller().bytes_total() + *n;
    command.run(rig);
    elapsed_ns = rig.rig().clock().NowNs() - start_ns;
    boxes = rig.Boxes();
    fds_after = testing::OpenFileDescriptors();
  }

  static testing::RigOptions OptionsFor(const Command& command) {
    testing::RigOptions options;
    options.model = command.model;
    return options;
  }

  // The link comes back at once: the controller may still be inside the
  // command it was cut off in.
  void BringLinkBack() {
    rig.controller().faults().silent_after_bytes.reset();
    rig.desktop().ClearTranscript();
  }

  std::vector<sim::DecodedCommand> Commands(Kind kind) {
    std::vector<sim::DecodedCommand> commands;
    for (const auto& command : rig.controller().log()) {
      if (command.kind == kind) commands.push_back(command);
    }
    return commands;
  }

  std::uint64_t Bytes() { return rig.controller().bytes_received().size(); }

  UpdateRig rig;
  Cells cells_before{};
  int fds_before = 0;
  int fds_after = 0;
  std::uint64_t elapsed_ns = 0;
  std::vector<std::string> boxes;
};

// Bytes of the connection at the start of a command: all bytes up to the
// first cell command of the run without a drop-out.
std::uint64_t ConnectionBytes(Run& clean, std::uint8_t first_command_byte) {
  const auto& bytes = clean.rig.controller().bytes_received();
  return static_cast<std::uint64_t>(std::find(bytes.begin(), bytes.end(), first_command_byte) -
                                    bytes.begin());
}

// The checks every drop-out run passes.
void ExpectEndedCleanly(const Run& run) {
  EXPECT_LT(run.elapsed_ns, kMaxCommandNs);
  EXPECT_EQ(run.fds_after, run.fds_before);
}

std::string StatusText(UpdateRig& rig) {
  return rig.StatusText();
}

// The next command after a drop-out: a Read of the settings that goes
// through and writes no cell.
void ExpectNextReadWorks(Run& run) {
  const Cells cells = run.rig.controller().model().cells;
  run.BringLinkBack();
  ASSERT_TRUE(run.rig.rig().main().Click(kReadButton));
  EXPECT_EQ(run.rig.Boxes(), std::vector<std::string>{});
  EXPECT_EQ(StatusText(run.rig), "OK");
  EXPECT_EQ(run.rig.controller().model().cells, cells);
}

// The cells as a Read was given them before the drop-out: each read whose
// three bytes the controller took, the last one with its lowest bit as the
// silent line gave it (the controller falls silent as it takes its last
// byte, while the PC samples that byte's last reply bit). A Read sends
// nothing else after connecting.
std::map<int, std::uint8_t> DeliveredReads(Run& run, std::uint64_t connection_bytes,
                                           std::uint64_t n) {
  std::map<int, std::uint8_t> cells;
  const auto& bytes = run.rig.controller().bytes_received();
  for (std::size_t i = connection_bytes; i + 2 < bytes.size(); i += 3) {
    if (bytes[i] != kRead) continue;
    std::uint8_t value = run.cells_before[bytes[i + 1]];
    if (i + 3 == n) value |= 0x01;
    cells[bytes[i + 1]] = value;
  }
  return cells;
}

// A Read ends with a message or shows what the bytes before the drop-out
// say. Returns the points swept.
std::uint64_t SweepRead() {
  const Command read{.run = [](UpdateRig& rig) { rig.rig().main().Click(kReadButton); }};
  // The Read takes the battery cell twice; only an erased one reads the
  // same on both sides of a drop-out, which the reference below needs.
  EXPECT_EQ(read.model.cells[21], kErased);
  Run clean(read, std::nullopt);
  const std::uint64_t connection = ConnectionBytes(clean, kRead);
  EXPECT_GT(clean.Bytes(), connection);

  for (std::uint64_t n = 0; n < clean.Bytes(); ++n) {
    SCOPED_TRACE("silent after byte " + std::to_string(n));
    Run run(read, n);
    ExpectEndedCleanly(run);
    if (n < connection) {
      EXPECT_EQ(run.boxes, std::vector<std::string>{kNoConnection});
    } else {
      // From the connection on no cell read fails: what follows reads as
      // erased cells, and the Read shows just what a controller whose
      // other cells are erased shows.
      Command reference = read;
      reference.model.cells.fill(kErased);
      for (const auto& [cell, value] : DeliveredReads(run, connection, n)) {
        reference.model.cells[static_cast<std::size_t>(cell)] = value;
      }
      Run expected(reference, std::nullopt);
      EXPECT_EQ(run.boxes, expected.boxes);
      EXPECT_EQ(StatusText(run.rig), StatusText(expected.rig));
      EXPECT_EQ(run.rig.version_word(), expected.rig.version_word());
      EXPECT_EQ(settings::ReadForm(run.rig.rig().main(), settings::FormSource::kMainSettings),
                settings::ReadForm(expected.rig.rig().main(), settings::FormSource::kMainSettings));
    }
    ExpectNextReadWorks(run);
  }
  return clean.Bytes();
}

// A settings Write (main or model memory) after a Read and some edits, so
// that every cell it writes changes.
Command EditedWrite(std::function<void(UpdateRig&)> write) {
  Command command;
  command.model.cells[41] = 10;  // model memory 1 holds settings
  command.prepare = [](UpdateRig& rig) {
    ui::HeadlessWindow& w = rig.rig().main();
    ASSERT_TRUE(w.Click(kReadButton));
    ASSERT_TRUE(w.PickCombo(kTimingCombo, 4));
    ASSERT_TRUE(w.Type(kControlSpeedEdit, "25"));
    ASSERT_TRUE(w.Type(kStartupPowerEdit, "33"));
    ASSERT_TRUE(w.Click(kToleranceHighRadio));
  };
  command.run = std::move(write);
  return command;
}

struct WriteSweep {
  Command command;
  std::uint8_t first_command_byte;  // after the connection
  std::uint64_t read_bytes;         // of the cell read before the writes
  std::string refusal_of_the_read;  // the box when that read drops out
};

const WriteSweep kSettingsWrite = {
    EditedWrite([](UpdateRig& rig) { rig.rig().main().Click(kWriteButton); }), kWrite, 0, ""};
// Memory 2 reads memory 1's chopping cell first.
const WriteSweep kMemory2Write = {
    EditedWrite([](UpdateRig& rig) { rig.rig().main().ChooseMenu(kWriteMemory2Item); }), kRead, 3,
    "Error|Modellspeicher1 zuerst beschreiben!"};

// A Write ends with a message, the controller holds the cells it took and
// no other change, and the next Read works. Returns the points swept.
std::uint64_t SweepWrite(const WriteSweep& sweep) {
  Run clean(sweep.command, std::nullopt);
  const std::vector<sim::DecodedCommand> all_writes = clean.Commands(Kind::kWrite);
  EXPECT_EQ(clean.boxes, std::vector<std::string>{});
  const std::uint64_t connection = ConnectionBytes(clean, sweep.first_command_byte);

  for (std::uint64_t n = 0; n < clean.Bytes(); ++n) {
    SCOPED_TRACE("silent after byte " + std::to_string(n));
    Run run(sweep.command, n);
    ExpectEndedCleanly(run);
    const std::vector<sim::DecodedCommand> written = run.Commands(Kind::kWrite);
    EXPECT_LE(written.size(), all_writes.size());
    if (written.size() > all_writes.size()) continue;
    EXPECT_TRUE(std::equal(written.begin(), written.end(), all_writes.begin()));
    if (n < connection) {
      EXPECT_EQ(run.boxes, std::vector<std::string>{kNoConnection});
    } else if (n < connection + sweep.read_bytes) {
      EXPECT_EQ(run.boxes, std::vector<std::string>{sweep.refusal_of_the_read});
    } else if (run.boxes.empty()) {
      // A silent line reads back as 0xFF: only writes of that value can
      // pass unheard.
      EXPECT_EQ(StatusText(run.rig), "OK");
      for (std::size_t i = written.size(); i < all_writes.size(); ++i) {
        EXPECT_EQ(all_writes[i].value, kErased) << "cell " << all_writes[i].cell;
      }
    } else {
      EXPECT_EQ(run.boxes, std::vector<std::string>{kWritingError});
      EXPECT_TRUE(testing::IsBlank(StatusText(run.rig)));
    }
    Cells expected = run.cells_before;
    for (const auto& write : written) {
      expected[static_cast<std::size_t>(write.cell)] = static_cast<std::uint8_t>(write.value);
    }
    ExpectNextReadWorks(run);
    EXPECT_EQ(run.rig.controller().model().cells, expected);
  }
  return clean.Bytes();
}

// Bytes at the end of an update from the start of its last page write: the
// page write, then the LockByte's read and write.
constexpr std::uint64_t kLastPageWriteToEnd = 4 + 3 + 4;

// An update ends with a message or flashes the image, leaves temp.tmp
// only after a stop in its sending loop, and the next update goes through.
// Returns the points swept.
std::uint64_t SweepUpdate() {
  // Two records on two pages.
  const firmware::FirmwareImage image = testing::TestImage(0x043F, 2, 3);
  const std::string file_name = firmware::UpdateFileName('V', 0x2105, std::nullopt);
  const std::string bytes = firmware::PackScrambled(image, 0x21);
  const std::uint8_t last_data = image.bytes.rbegin()->second;
  Command update;
  update.run = [&](UpdateRig& rig) { rig.RunUpdate(rig.Write(file_name, bytes)); };

  Run clean(update, std::nullopt);
  EXPECT_EQ(clean.boxes, std::vector<std::string>{kStartQuestion});
  EXPECT_EQ(testing::FlashMismatch(clean.rig.boot_loader().flash(), image), "");
  const std::uint64_t last_page_write = clean.Bytes() - kLastPageWriteToEnd;
  EXPECT_EQ(clean.rig.controller().bytes_received()[last_page_write], kPageWrite);

  for (std::uint64_t n = 0; n < clean.Bytes(); ++n) {
    SCOPED_TRACE("silent after byte " + std::to_string(n));
    Run run(update, n);
    ExpectEndedCleanly(run);
    EXPECT_FALSE(run.boxes.empty());
    if (run.boxes.empty()) continue;
    // Only a run that went through ends with its question answered.
    if (run.boxes.back() == kStartQuestion) {
      EXPECT_EQ(testing::FlashMismatch(run.rig.boot_loader().flash(), image), "");
      EXPECT_EQ(StatusText(run.rig), "OK");
    }
    // A stop in the sending loop leaves the temporary file; the last page
    // is written after it is gone. The loop's last answer is the echo of
    // the last data byte, seen whole when the controller takes a byte more,
    // and with its lowest bit high when it falls silent as it takes it.
    const bool last_echo_wrong =
        n < last_page_write || (n == last_page_write && (last_data & 0x01) == 0);
    const bool stopped_sending = run.boxes.back() == "|Read/write error!" && last_echo_wrong;
    EXPECT_EQ(run.rig.Exists(firmware::kTempFileName), stopped_sending);

    run.BringLinkBack();
    run.rig.RunUpdate(run.rig.File(file_name));
    EXPECT_EQ(run.rig.Boxes(), std::vector<std::string>{kStartQuestion});
    EXPECT_EQ(testing::FlashMismatch(run.rig.boot_loader().flash(), image), "");
    EXPECT_FALSE(run.rig.Exists(firmware::kTempFileName));
  }
  return clean.Bytes();
}

TEST(DropOutSweep, ReadEndsWithAMessageOrShowsWhatTheBytesBeforeTheDropOutSay) {
  const std::uint64_t points = SweepRead();
  EXPECT_GT(points, 0u);
  RecordProperty("points", std::to_string(points));
}

TEST(DropOutSweep, WriteEndsWithAMessageAndTheControllerHoldsOnlyWhatItTook) {
  const std::uint64_t points = SweepWrite(kSettingsWrite);
  EXPECT_GT(points, 0u);
  RecordProperty("points", std::to_string(points));
}

TEST(DropOutSweep, ModelMemoryWriteEndsWithAMessageAndTheControllerHoldsOnlyWhatItTook) {
  const std::uint64_t points = SweepWrite(kMemory2Write);
  EXPECT_GT(points, 0u);
  RecordProperty("points", std::to_string(points));
}

TEST(DropOutSweep, UpdateEndsWithAMessageAndLeavesTempTmpOnlyWhenItStoppedSending) {
  const std::uint64_t points = SweepUpdate();
  EXPECT_GT(points, 0u);
  RecordProperty("points", std::to_string(points));
}

}  // namespace
}  // namespace orv
