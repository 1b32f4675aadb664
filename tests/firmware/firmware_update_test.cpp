/*
 * Runs whole firmware updates against a simulated controller with its boot loader and compares the
 * message boxes, status texts, boot loader commands and flash contents. An update chooses a file,
 * connects, reads the version word and matches it with the file name, checks a scrambled file,
 * asks whether to start, sends the pages and finally sets bit 0 of the LockByte. The table of
 * stops breaks this path at one place per entry, and its test then runs a good update on the same
 * rig to show that nothing lingers. Failures, answers and cell values must be set before
 * RunUpdate.
 */
#include "firmware/firmware_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "firmware/update_fixture.h"
#include "firmware/update_packer.h"
#include "resources/control_ids.h"
#include "sim/controller_file.h"

namespace orv {
namespace {

using firmware::FirmwareImage;
using firmware::PackPlain;
using firmware::PackScrambled;
using firmware::UpdateFileName;
using sim::BootCommand;
using testing::FlashMismatch;
using testing::TestImage;
using testing::UpdateRig;
using Kind = sim::BootCommand::Kind;

// The name takes part in the check: the update accepts the file only if the controller's version,
// 0x2105 in the default rig, appears in it. Leaving out the last argument gives a name that is
// refused as not compatible.
const std::string kName2105 = UpdateFileName('V', 0x2005, 0x2105);
// Boxes are compared as caption, bar and text. Several have an empty caption, so their strings
// begin with the bar.
const std::string kNoSetupQuestion =
    "Warning!|Compatibility cannot be checked, as setup was not made.\n We advise to run setup "
    "first. \nStart update without setup?";
const std::string kStartQuestion = "Warning!|Start Update?";

// What the boot loader should see for an image sent in address order.
std::vector<BootCommand> CommandsFor(const FirmwareImage& image) {
  // A page is 64 bytes, so address 0x0041 (65) is page 1, offset 1. Leaving a page writes it
  // before the next one is selected.
  std::vector<BootCommand> commands;
  // No page has this number, so the first record selects its page without a write before it.
  int page = -1;
  for (const auto& [address, data] : image.bytes) {
    if (address / 64 != page) {
      if (page >= 0) commands.push_back({Kind::kWritePage, page, 0, 0});
      page = address / 64;
      commands.push_back({Kind::kSelectPage, page, 0, 0});
    }
    commands.push_back({Kind::kLoadByte, page, address % 64, data});
  }
  // No further address closes the last page, so it is written here. An empty image yields no
  // commands at all.
  if (page >= 0) commands.push_back({Kind::kWritePage, page, 0, 0});
  return commands;
}

int CountOf(const std::vector<BootCommand>& log, Kind kind) {
  return static_cast<int>(std::count_if(log.begin(), log.end(),
                                        [kind](const BootCommand& c) { return c.kind == kind; }));
}

TEST(FirmwareUpdate, PlainFileLandsInTheFlashPageByPage) {
  UpdateRig rig;
  // Bit 0 is clear at the start, so the 0x03 expected at the end shows that the update set it and
  // kept bit 1.
  rig.controller().model().cells[13] = 0x02;  // test program locked, RC setup not allowed
  // 150 bytes from address 0 fill pages 0 and 1 and put 22 bytes in page 2, so full pages and a
  // partial one are both covered.
  const FirmwareImage image = TestImage(0x0000, 150);
  // Counted after the rig is built and before the update runs, so a difference afterwards means
  // that the update left a file open.
  const int fds = testing::OpenFileDescriptors();
  rig.RunUpdate(rig.Write(kName2105, PackPlain(image)));

  EXPECT_EQ(rig.Boxes(), (std::vector<std::string>{kStartQuestion}));
  EXPECT_EQ(rig.boot_loader().log(), CommandsFor(image));
  EXPECT_EQ(FlashMismatch(rig.boot_loader().flash(), image), "");
  EXPECT_EQ(testing::OpenFileDescriptors(), fds);
  // The steps as the StatusField showed them; a plain file counts its
  // records first, so its percentage reaches 100.
  const std::vector<std::string>& s = rig.statuses();
  ASSERT_GE(s.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(s.begin(), s.begin() + 6),
            (std::vector<std::string>{" ", kName2105, " ", "connecting....", " ", "connected"}));
  EXPECT_EQ(s[6], "Updating...");
  EXPECT_EQ(s[s.size() - 2], "100%");
  EXPECT_EQ(s.back(), "OK");
  EXPECT_FALSE(rig.StatusEnabled());
  // LockByte gets bit 0; the settings must be read again.
  const auto& log = rig.controller().log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), (sim::DecodedCommand{sim::DecodedCommand::Kind::kWrite, 13, 0x03}));
  // This is the value for settings not read, which makes the service dialogs ask for a new
  // reading.
  EXPECT_EQ(rig.version_word(), 0xFFFF);
  EXPECT_EQ(rig.desktop().transcript().back().kind, ui::DesktopEvent::Kind::kBeep);
}

TEST(FirmwareUpdate, ScrambledFileLandsInTheFlashAndStopsShortOfHundredPercent) {
  UpdateRig rig;
  const int n = 150;
  const FirmwareImage image = TestImage(0x0100, n);
  // The second argument is the key, and it has to be the controller's type, 0x21, the high byte of
  // version word 0x2105.
  rig.RunUpdate(rig.Write(kName2105, PackScrambled(image, 0x21)));

  EXPECT_EQ(rig.Boxes(), (std::vector<std::string>{kStartQuestion}));
  EXPECT_EQ(rig.boot_loader().log(), CommandsFor(image));
  EXPECT_EQ(FlashMismatch(rig.boot_loader().flash(), image), "");
  const std::vector<std::string>& s = rig.statuses();
  ASSERT_GE(s.size(), 2u);
  // The total is not known exactly for a scrambled file, so the last percentage stays below 100:
  // 150 * 100 / 170 gives 88%.
  EXPECT_EQ(s[s.size() - 2], std::to_string(n * 100 / (n + 20)) + "%");
  EXPECT_EQ(s.back(), "OK");
  // The update works through a temporary file, which must be gone after a success.
  EXPECT_FALSE(rig.Exists("temp.tmp"));
}

TEST(FirmwareUpdate, WireOrderOfTheBootLoaderCommands) {
  UpdateRig rig;
  rig.RunUpdate(rig.Write(kName2105, "0041:007E\r\n"));
  const std::vector<std::uint8_t>& bytes = rig.controller().bytes_received();
  // Takes the first 'W' in the traffic as the start of the boot loader commands, so the connection
  // bytes before it must not contain that value.
  const auto w = std::find(bytes.begin(), bytes.end(), 'W');
  ASSERT_NE(w, bytes.end());
  const std::vector<std::uint8_t> tail(w, bytes.end());
  // Select page 1, load 0x7E at offset 1, write with the guards, then read
  // and write back the LockByte (0x01 already has bit 0).
  EXPECT_EQ(tail, (std::vector<std::uint8_t>{'W', 0x01, 'Y', 0x01, 0x7E, 0x00, 'X', 0xA5, 0x5A,
                                             0x5A, 'U', 13, 0x00, 'V', 13, 0x01, 0x00}));
}

TEST(FirmwareUpdate, RecordsThatLeaveAPageAndReturnWriteItAgain) {
  UpdateRig rig;
  rig.RunUpdate(rig.Write(kName2105, "0000:0011\r\n0040:0022\r\n0001:0033\r\n"));
  EXPECT_EQ(rig.boot_loader().log(), (std::vector<BootCommand>{{Kind::kSelectPage, 0, 0, 0},
                                                               {Kind::kLoadByte, 0, 0, 0x11},
                                                               {Kind::kWritePage, 0, 0, 0},
                                                               {Kind::kSelectPage, 1, 0, 0},
                                                               {Kind::kLoadByte, 1, 0, 0x22},
                                                               {Kind::kWritePage, 1, 0, 0},
                                                               {Kind::kSelectPage, 0, 0, 0},
                                                               {Kind::kLoadByte, 0, 1, 0x33},
                                                               {Kind::kWritePage, 0, 0, 0}}));
  // The second visit to page 0 loads offset 1 alone. 0x11 is still there because a page write
  // keeps the bytes that were not loaded.
  const sim::Flash& flash = rig.boot_loader().flash();
  EXPECT_EQ(flash[0], 0x11);
  EXPECT_EQ(flash[1], 0x33);
  EXPECT_EQ(flash[0x40], 0x22);
  // Under a second: "Updating..." stays until the "OK".
  const std::vector<std::string>& s = rig.statuses();
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[s.size() - 2], "Updating...");
  EXPECT_EQ(s.back(), "OK");
}

TEST(FirmwareUpdate, MenuItemRunsTheUpdate) {
  UpdateRig rig;
  const FirmwareImage image = TestImage(0x0200, 10);
  // The file is queued before the menu choice because the update asks for it as soon as it runs.
  rig.desktop().QueueChosenFile(rig.Write(kName2105, PackPlain(image)));
  ASSERT_TRUE(rig.rig().main().ChooseMenu(res::kOpenUpdateFileItem));
  EXPECT_EQ(FlashMismatch(rig.boot_loader().flash(), image), "");
  const ui::DesktopEvent& chooser = rig.desktop().transcript().front();
  EXPECT_EQ(chooser.kind, ui::DesktopEvent::Kind::kChooseFile);
  EXPECT_EQ(chooser.caption, "Open a File");
  EXPECT_EQ(chooser.text, "*.upd");
  // The update has to let the window repaint while it works, or its status texts would not appear
  // until the end.
  EXPECT_GT(rig.desktop().paint_pumps(), 0);
}

TEST(FirmwareUpdate, ParallelPortIsRefusedBeforeTheChooser) {
  testing::RigOptions options;
  options.parallel_adapter = true;
  options.setup_port = "0378";
  UpdateRig rig(options);
  rig.RunUpdate(rig.Write(kName2105, "0000:0011\r\n"));
  EXPECT_EQ(rig.Boxes(), (std::vector<std::string>{"ERROR!|  PORT ?"}));
  // One entry, the error box, shows that the port is checked before the user is asked for a file.
  EXPECT_EQ(rig.desktop().transcript().size(), 1u);  // no chooser
}

TEST(FirmwareUpdate, CancelledChooserDoesNothing) {
  UpdateRig rig;
  rig.desktop().QueueChosenFile(std::nullopt);
  rig.desktop().ClearTranscript();
  rig.rig().app().firmware_update().Run(rig.rig().main());
  // The queued nullopt came first; the fixture's own choice is unused.
  EXPECT_TRUE(rig.Boxes().empty());
  // Without a chosen file the controller is not even contacted.
  EXPECT_TRUE(rig.controller().bytes_received().empty());
}

TEST(FirmwareUpdate, VersionWordFFFFWithOkSkipsTheVersionChecksAndKeepsTheLastTypeKey) {
  UpdateRig rig;
  // This first update leaves the key 0x21 behind for the second one, so the order of the two runs
  // matters.
  rig.RunUpdate(rig.Write(kName2105, PackScrambled(TestImage(0, 4), 0x21)));
  ASSERT_EQ(rig.Boxes(), (std::vector<std::string>{kStartQuestion}));

  // Not set up: no version to check, and no type to choose a key by; the
  // key of the last check (0x21) still reads the 0x21 file.
  rig.controller().model().cells[32] = 0xFF;
  rig.controller().model().cells[33] = 0xFF;
  const FirmwareImage image = TestImage(0x0800, 20, 3);
  // The name lacks 0x2105 and would be refused for a controller that is set up. Here there is no
  // version to compare, so it passes.
  rig.RunUpdate(rig.Write(UpdateFileName('V', 0x2005, std::nullopt), PackScrambled(image, 0x21)));
  EXPECT_EQ(rig.Boxes(), (std::vector<std::string>{kNoSetupQuestion, kStartQuestion}));
  EXPECT_EQ(FlashMismatch(rig.boot_loader().flash(), image), "");
  EXPECT_EQ(rig.version_word(), 0xFFFF);
}

// The counterpart of the test above: with no earlier update there is no key to fall back on, so
// the integrity check refuses the file before the start question and nothing reaches the boot
// loader.
TEST(FirmwareUpdate, VersionWordFFFFAtStartHasNoTypeKeyForAScrambledFile) {
  sim::ControllerModel model = sim::DefaultControllerModel();
  model.cells[32] = 0xFF;
  model.cells[33] = 0xFF;
  testing::RigOptions options;
  options.model = model;
  UpdateRig rig(options);
  rig.RunUpdate(rig.Write(kName2105, PackScrambled(TestImage(0, 4), 0x21)));
  EXPECT_EQ(rig.Boxes(),
            (std::vector<std::string>{kNoSetupQuestion, "ERROR:|wrong file, code12!"}));
  EXPECT_TRUE(rig.boot_loader().log().empty());
  EXPECT_FALSE(rig.StatusEnabled());
}

TEST(FirmwareUpdate, FailedStoreKeepsTheLastUpdateFileName) {
  UpdateRig rig;
  rig.RunUpdate(rig.Write(kName2105, "0000:0011\r\n"));
  ASSERT_EQ(rig.Boxes(), (std::vector<std::string>{kStartQuestion}));
  // No ".upd" in the path: the old name is shown and checked, the chosen
  // file is sent.
  rig.RunUpdate(rig.Write("firmware.bin", "0002:0044\r\n"));
  EXPECT_EQ(rig.Boxes(), (std::vector<std::string>{kStartQuestion}));
  ASSERT_GE(rig.statuses().size(), 2u);
  EXPECT_EQ(rig.statuses()[1], kName2105);
  EXPECT_EQ(rig.boot_loader().flash()[2], 0x44);
}

TEST(FirmwareUpdate, FirstUpdateWithANameThatNoStoreTookIsIncompatible) {
  UpdateRig rig;
  rig.RunUpdate(rig.Write("firmware.bin", "0002:0044\r\n"));
  // With no earlier name to fall back on there is nothing that could match the controller's
  // version.
  EXPECT_EQ(rig.Boxes(), (std::vector<std::string>{"|File not compatible!"}));
}

TEST(FirmwareUpdate, PageAboveTheLastOneIsNeverSelected) {
  UpdateRig rig;
  // The 16 bytes are offsets 48 to 63 of page 255, so the next address, 0x4000, follows without a
  // gap and starts page 256.
  FirmwareImage image = TestImage(0x3FF0, 16);  // the last page, 255
  image.bytes[0x4000] = 0x99;                   // page 256
  image.bytes[0x4001] = 0x98;
  rig.RunUpdate(rig.Write(kName2105, PackPlain(image)));
  EXPECT_EQ(rig.Boxes(), (std::vector<std::string>{kStartQuestion, "|Read/write error!"}));
  const auto& log = rig.boot_loader().log();
  ASSERT_FALSE(log.empty());
  // Page 255 is complete and written; then nothing more reaches the boot
  // loader, and page 0 (256's low byte) stays erased.
  EXPECT_EQ(log.back(), (BootCommand{Kind::kWritePage, 255, 0, 0}));
  EXPECT_EQ(CountOf(log, Kind::kSelectPage), 1);
  EXPECT_EQ(rig.boot_loader().flash()[0], 0xFF);
  EXPECT_EQ(rig.boot_loader().flash()[1], 0xFF);
  EXPECT_FALSE(rig.StatusEnabled());
}

TEST(FirmwareUpdate, PageAboveTheLastOneAsTheFirstRecord) {
  UpdateRig rig;
  rig.RunUpdate(rig.Write(kName2105, "4000:0099\r\n"));
  EXPECT_EQ(rig.Boxes(), (std::vector<std::string>{kStartQuestion, "|Read/write error!"}));
  // The page number is checked before the select command goes out, so the boot loader sees
  // nothing.
  EXPECT_TRUE(rig.boot_loader().log().empty());
}

// Every stop: its message, its status, its files, and a program that goes on.
struct StopCase {
  const char* name;
  std::function<std::string(UpdateRig&)> arrange;  // returns the path to choose
  std::vector<std::string> boxes;
  // The defaults describe the usual stop: status blanked and disabled, no temporary file, no page
  // written. Entries are filled by position, so one that sets a later field has to spell out those
  // before it.
  bool status_cleared = true;
  bool temp_left = false;
  // Counts the write commands the boot loader logged, including one whose confirmation was
  // spoiled.
  int pages_written = 0;
  const char* status_seen = nullptr;  // a step the stop came after
};

std::string Plain(UpdateRig& rig) {
  // 100 bytes, so pages 0 and 1.
  return rig.Write(kName2105, PackPlain(TestImage(0, 100)));
}
std::string Scrambled(UpdateRig& rig) {
  return rig.Write(kName2105, PackScrambled(TestImage(0, 150), 0x21));  // pages 0 to 2
}
// Answers the box whose text is `text` after removing `path`.
void RemoveAt(UpdateRig& rig, const std::string& text, const std::string& path) {
  // Text and path are captured by value because the answerer runs during the update, after the
  // caller's strings are gone. Removing the file while a box is open makes it vanish between two
  // steps of the update.
  rig.desktop().SetAnswerer([text, path](const ui::DesktopEvent& event) {
    if (event.text == text) std::filesystem::remove(path);
    return ui::Answer::kOk;
  });
}

// Event texts come without the caption, so the part up to the bar is cut off. This and the table
// below must follow the strings they are built from, as globals in one source file are set up from
// top to bottom.
const std::string kNoSetupText = kNoSetupQuestion.substr(kNoSetupQuestion.find('|') + 1);

const StopCase kStops[] = {
    {"open error", [](UpdateRig& rig) { return rig.File("missing.upd"); }, {"|open error!"}},
    {"no adapter",
     [](UpdateRig& rig) {
       rig.controller().faults().no_adapter = true;
       return Plain(rig);
     },
     {"Error|No Adaptor found at COM1\n"}},
    {"no connection after the restart",
     [](UpdateRig& rig) {
       // The count is relative to the resets made so far, so that the spoiled handshake falls in
       // the update and not in what the rig did before. An answer of 0x00 is reported as no
       // connection, while 0xFE in the next entry is reported as an unsupported device.
       rig.controller().faults().wrong_handshake = {{rig.controller().resets() + 2, 0x00}};
       return Plain(rig);
     },
     {"ERROR!|no connection!"},
     false,
     false,
     0,
     "connecting...."},
    {"device not supported after the restart",
     [](UpdateRig& rig) {
       rig.controller().faults().wrong_handshake = {{rig.controller().resets() + 2, 0xFE}};
       return Plain(rig);
     },
     {"ERROR!|device not supported!"},
     false,
     false,
     0,
     "connecting...."},
    {"not set up with RC",
     [](UpdateRig& rig) {
       rig.controller().model().cells[12] = 0;
       return Plain(rig);
     },
     {"|Available after setup with RC!"}},
    {"no setup, cancelled",
     [](UpdateRig& rig) {
       rig.controller().model().cells[32] = 0xFF;
       rig.controller().model().cells[33] = 0xFF;
       // The first box of this update is the question about the missing setup, so that is where
       // the queued Cancel lands.
       rig.desktop().QueueAnswer(ui::Answer::kCancel);
       return Plain(rig);
     },
     {kNoSetupQuestion}},
    {"controller type not served",
     [](UpdateRig& rig) {
       rig.controller().model().cells[32] = 0x40;
       return Plain(rig);
     },
     {"|PC-Program not suitable,\nPlease download the compatible software !"},
     false},
    {"version not in the name",
     [](UpdateRig& rig) {
       return rig.Write(UpdateFileName('V', 0x2005, std::nullopt), PackPlain(TestImage(0, 4)));
     },
     {"|File not compatible!"}},
    {"file error 1",
     [](UpdateRig& rig) {
       rig.controller().model().cells[32] = 0xFF;
       rig.controller().model().cells[33] = 0xFF;
       const std::string path = Plain(rig);
       // The three file errors differ in when the file disappears and in its kind: at the setup
       // question, at the start question for a plain file, and at the start question for a
       // scrambled one.
       RemoveAt(rig, kNoSetupText, path);
       return path;
     },
     {kNoSetupQuestion, "|file error 1 !"}},
    {"file error 2",
     [](UpdateRig& rig) {
       const std::string path = Plain(rig);
       RemoveAt(rig, "Start Update?", path);
       return path;
     },
     {kStartQuestion, "|file error 2 !"}},
    {"file error 3",
     [](UpdateRig& rig) {
       const std::string path = Scrambled(rig);
       RemoveAt(rig, "Start Update?", path);
       return path;
     },
     {kStartQuestion, "|file error 3 !"}},
    {"wrong integrity sum",
     [](UpdateRig& rig) {
       std::string bytes = PackScrambled(TestImage(0, 100), 0x21);
       // One flipped bit is enough to spoil the integrity sum, and the file is refused before the
       // start question.
       bytes[200] = static_cast<char>(bytes[200] ^ 0x10);
       return rig.Write(kName2105, bytes);
     },
     {"ERROR:|wrong file, code12!"}},
    {"file changed after its first check",
     [](UpdateRig& rig) {
       const std::string path = Scrambled(rig);
       // The file passes its first check and is altered while the start question is open. The
       // update checks it again after the answer, so it stops before a page is written.
       rig.desktop().SetAnswerer([path](const ui::DesktopEvent& event) {
         if (event.text == "Start Update?") {
           std::string bytes = testing::ReadBytes(path);
           bytes[300] = static_cast<char>(bytes[300] ^ 0x01);
           testing::WriteBytes(path, bytes);
         }
         return ui::Answer::kOk;
       });
       return path;
     },
     {kStartQuestion, "ERROR:|wrong file, code12!"}},
    {"integrity check cannot open the file",
     [](UpdateRig& rig) {
       // No ".upd" in the chosen path: the check looks for "....upd".
       rig.controller().model().cells[32] = 0xFF;
       rig.controller().model().cells[33] = 0xFF;
       return rig.Write("firmware.bin", PackScrambled(TestImage(0, 4), 0x21));
     },
     {kNoSetupQuestion, "ERROR!|Cannot open input file"}},
    {"start cancelled",
     [](UpdateRig& rig) {
       rig.desktop().QueueAnswer(ui::Answer::kCancel);
       return Plain(rig);
     },
     {kStartQuestion}},
    {"temporary file cannot be made",
     [](UpdateRig& rig) {
       // A directory of that name keeps the temporary file from being opened. It is still there
       // afterwards, hence the true for the file left behind.
       std::filesystem::create_directory(rig.File("temp.tmp"));
       return Scrambled(rig);
     },
     {kStartQuestion, "ERROR!|Cannot open temp-file"},
     false,
     true},
    {"malformed first record of a scrambled file",
     [](UpdateRig& rig) {
       return rig.Write(kName2105, testing::ScrambleLines({"00\n0:0011", "0001:0022"}, 0x21));
     },
     {kStartQuestion, "|file error 5 !"},
     true,
     true},
    {"record without colon later on",
     [](UpdateRig& rig) { return rig.Write(kName2105, "0000:0011\r\n0040:0022\r\n0041-0033\r\n"); },
     {kStartQuestion, "|file error 5 !"},
     true,
     false,
     1},
    {"bad character in the first record",
     [](UpdateRig& rig) { return rig.Write(kName2105, "00a0:0011\r\n"); },
     {kStartQuestion, "Error|file error 6!"}},
    {"wrong offset echo",
     [](UpdateRig& rig) {
       // The spoiled answer belongs to page 1, so page 0 has already been written, and the
       // temporary file stays behind.
       rig.boot_loader().faults() = {1, sim::BootAnswer::kLoadOffset};
       return Scrambled(rig);
     },
     {kStartQuestion, "|Read/write error!"},
     true,
     true,
     1},
    {"wrong data echo",
     [](UpdateRig& rig) {
       // The first page fails, so no write is sent, and a plain file leaves no temporary file.
       rig.boot_loader().faults() = {0, sim::BootAnswer::kLoadData};
       return Plain(rig);
     },
     {kStartQuestion, "|Read/write error!"}},
    {"page write not confirmed",
     [](UpdateRig& rig) {
       // The log holds two writes: page 0, and page 1, whose confirmation is the answer being
       // spoiled.
       rig.boot_loader().faults() = {1, sim::BootAnswer::kPageWritten};
       return Scrambled(rig);
     },
     {kStartQuestion, "|Read/write error!"},
     true,
     true,
     2},
    {"last page write not confirmed",
     [](UpdateRig& rig) {
       // The last write comes after the temporary file is gone.
       rig.boot_loader().faults() = {2, sim::BootAnswer::kPageWritten};
       return Scrambled(rig);
     },
     {kStartQuestion, "|Read/write error!"},
     true,
     false,
     3},
    {"controller falls silent",
     [](UpdateRig& rig) {
       // Counted from the bytes received so far. A record takes 4 bytes on the wire, so 80 end
       // long before the 256 that fill page 0, and no page is written.
       rig.controller().faults().silent_after_bytes = rig.controller().bytes_total() + 80;
       return Scrambled(rig);
     },
     {kStartQuestion, "|Read/write error!"},
     true,
     true},
    {"file without records",
     [](UpdateRig& rig) { return rig.Write(kName2105, PackScrambled(FirmwareImage{}, 0x21)); },
     {kStartQuestion, "|file error 4 !"}},
};

TEST(FirmwareUpdate, EveryStopShowsItsMessageClosesItsFilesAndLeavesTheProgramUsable) {
  for (const StopCase& stop : kStops) {
    SCOPED_TRACE(stop.name);
    UpdateRig rig;
    // Counted before the arrangement too, so a file left open by either step would show.
    const int fds = testing::OpenFileDescriptors();
    const std::string path = stop.arrange(rig);
    rig.RunUpdate(path);
    EXPECT_EQ(rig.Boxes(), stop.boxes);
    EXPECT_EQ(testing::OpenFileDescriptors(), fds);
    if (stop.status_cleared) {
      EXPECT_FALSE(rig.StatusEnabled());
      EXPECT_EQ(rig.StatusText(), " ");
    }
    // Compared in both directions, so an entry also fails if a temporary file it expects is
    // missing.
    EXPECT_EQ(rig.Exists("temp.tmp"), stop.temp_left);
    EXPECT_EQ(CountOf(rig.boot_loader().log(), Kind::kWritePage), stop.pages_written);
    if (stop.status_seen != nullptr) {
      EXPECT_NE(std::find(rig.statuses().begin(), rig.statuses().end(), stop.status_seen),
                rig.statuses().end());
    }
    for (const auto& event : rig.desktop().MessageBoxes()) {
      // Only the failure report has an owner, the main window.
      EXPECT_EQ(event.owner, event.caption == "Error" && event.text == "file error 6!" ? 1134 : 0);
    }

    // The next update goes through.
    rig.controller().faults() = {};
    rig.boot_loader().faults() = {};
    rig.controller().model() = sim::DefaultControllerModel();
    rig.desktop().SetAnswerer({});
    std::filesystem::remove(rig.File("temp.tmp"));
    // Address 0x0400 is page 16, away from pages 0 to 2 that a stopped update may have written, so
    // the comparison rests on this update alone.
    const FirmwareImage image = TestImage(0x0400, 8, 7);
    rig.RunUpdate(rig.Write(kName2105, PackScrambled(image, 0x21)));
    EXPECT_EQ(rig.Boxes(), (std::vector<std::string>{kStartQuestion}));
    EXPECT_EQ(FlashMismatch(rig.boot_loader().flash(), image), "");
  }
}

TEST(FirmwareUpdate, ControllerTypeNotServedKeepsTheStatusAndRefusesTheVersionWord) {
  UpdateRig rig;
  rig.controller().model().cells[32] = 0x40;
  rig.RunUpdate(rig.Write(kName2105, "0000:0011\r\n"));
  EXPECT_EQ(rig.StatusText(), "connected");
  EXPECT_TRUE(rig.StatusEnabled());
  // Cells 32 and 33 were read, but a type that is not served must not reach the form, so the word
  // stays at the value for settings not read.
  EXPECT_EQ(rig.version_word(), 0xFFFF);
}

TEST(FirmwareUpdate, StopKeepsTheVersionWordRead) {
  UpdateRig rig;
  rig.RunUpdate(rig.Write(UpdateFileName('V', 0x2005, std::nullopt), "0000:0011\r\n"));
  // The file name is refused after the controller's version was read and accepted, so unlike a
  // finished update this stop does not reset the word to 0xFFFF.
  EXPECT_EQ(rig.version_word(), 0x2105);
}

}  // namespace
}  // namespace orv
