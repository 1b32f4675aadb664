// The main window's own commands: port selection at start-up and from the
// Port menu, End and command 1, Help File, About, and the dispatch itself.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/control_ids.h"
#include "support/rig.h"

namespace orv {
namespace {

using testing::ReadBytes;
using testing::Rig;
using testing::RigOptions;
using ui::DesktopEvent;

// The Port menu items that are checked.
std::vector<int> CheckedPorts(const ui::HeadlessWindow& window) {
  // Relies on the eight port items having consecutive ids. Returning a list lets a test catch a
  // second check mark left behind as well as a missing one.
  std::vector<int> checked;
  for (int item = res::kPortCom1Item; item <= res::kPortCom8Item; ++item) {
    if (window.IsMenuItemChecked(item)) checked.push_back(item);
  }
  return checked;
}

// One setup file content and the selection expected from it.
struct SelectionCase {
  const char* name;
  const char* setup_port;
  bool parallel;  // a parallel port can be reached
  link::PortKind kind;
  // The serial cases expect 0x378 here as well, so a serial choice leaves the base at that value.
  std::uint16_t base;
  // Empty when a parallel port is selected, as the Port menu items cover COM1 to COM8.
  std::vector<int> checked;
  const char* port_name;
};

class StartUpSelection : public ::testing::TestWithParam<SelectionCase> {};

// Opens the window on the given setup file and checks the link state, the menu and the stored name
// together, since a selection that updates just some of them would leave the program showing one
// port and using another.
TEST_P(StartUpSelection, FollowsTheSetupFile) {
  const SelectionCase c = GetParam();
  RigOptions options;
  options.setup_port = c.setup_port;
  options.parallel_adapter = c.parallel;
  Rig rig(options);
  ui::HeadlessWindow& main = rig.OpenMainWindow();
  EXPECT_EQ(rig.link_state().port_kind, c.kind);
  EXPECT_EQ(rig.link_state().parallel_base, c.base);
  EXPECT_EQ(CheckedPorts(main), c.checked);
  EXPECT_EQ(rig.link_state().port_name, c.port_name);
  // Nothing talks to the controller at start-up.
  EXPECT_FALSE(rig.link_state().port_open);
  // Selecting a port must not touch the hardware: neither the serial adapter nor the parallel port
  // has been accessed by now.
  EXPECT_EQ(rig.adapter().accesses(), 0u);
  EXPECT_EQ(rig.clock().port_accesses(), 0u);
  EXPECT_TRUE(rig.desktop().transcript().empty());
}

using K = link::PortKind;
// A name counts as serial when it is COM1 to COM8 in capitals: COM9 and com3 give the parallel
// kind at 0x378 but keep their text as the port name. A parallel name without a reachable parallel
// port falls back to COM2, and there the port name changes too. Com8 shows that a reachable
// parallel port does not override a serial choice.
INSTANTIATE_TEST_SUITE_P(
    Names, StartUpSelection,
    ::testing::Values(
        SelectionCase{"Parallel378", "0378", true, K::kParallel, 0x378, {}, "0378"},
        SelectionCase{"Parallel278", "0278", true, K::kParallel, 0x278, {}, "0278"},
        SelectionCase{"Parallel3BC", "03BC", true, K::kParallel, 0x3BC, {}, "03BC"},
        SelectionCase{"Com9", "COM9", false, K::kParallel, 0x378, {}, "COM9"},
        SelectionCase{"LowerCase", "com3", true, K::kParallel, 0x378, {}, "com3"},
        SelectionCase{"Com5", "COM5", false, K::kSerial, 0x378, {res::kPortCom1Item + 4}, "COM5"},
        SelectionCase{"Com8", "COM8", true, K::kSerial, 0x378, {res::kPortCom8Item}, "COM8"},
        SelectionCase{
            "ForcedToCom2", "0378", false, K::kSerial, 0x378, {res::kPortCom1Item + 1}, "COM2"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Started on the emulator without a setup file (--simulate COM3), the window
// selects the emulator's port, so the first Read talks to the emulator and
// no real port is ever opened.
TEST(StartUp, FirstRunSelectsTheEmulatorsPortAndTheReadOpensNoOther) {
  RigOptions options;
  options.adapter_port = "COM3";
  options.setup_port = "";
  options.first_run_port = "COM3";
  Rig rig(options);
  ui::HeadlessWindow& main = rig.OpenMainWindow();
  EXPECT_EQ(CheckedPorts(main), (std::vector<int>{res::kPortCom1Item + 2}));
  EXPECT_EQ(rig.link_state().port_name, "COM3");
  // The first-run port is already in the setup file here, before End or any other command has run.
  EXPECT_EQ(ReadBytes(rig.SetupFilePath()), "COM3");

  ASSERT_TRUE(main.Click(res::kReadButton));
  EXPECT_TRUE(rig.desktop().MessageBoxes().empty());
  EXPECT_EQ(main.Text(res::kStatusField).substr(0, 2), "OK");
  // The streamed front() is evaluated only when the check fails, that is when the list has an
  // element, so it is not called on an empty list.
  EXPECT_TRUE(rig.unplugged_opens().empty()) << rig.unplugged_opens().front();
}

// A setup file is the user's own choice: it wins over the emulator's port,
// and nothing is opened before a command asks for it.
TEST(StartUp, SetupFileWinsOverTheFirstRunPort) {
  RigOptions options;
  options.adapter_port = "COM3";
  options.setup_port = "COM5";
  options.first_run_port = "COM3";
  Rig rig(options);
  ui::HeadlessWindow& main = rig.OpenMainWindow();
  // Item ids count from COM1, so an offset of 4 is COM5.
  EXPECT_EQ(CheckedPorts(main), (std::vector<int>{res::kPortCom1Item + 4}));
  EXPECT_EQ(ReadBytes(rig.SetupFilePath()), "COM5");
  EXPECT_TRUE(rig.unplugged_opens().empty());
  // The emulator sits on COM3 while COM5 is selected; its adapter must stay closed.
  EXPECT_FALSE(rig.adapter().is_open());
}

TEST(StartUp, DisablesTheStatusFieldAndFillsTheCombos) {
  Rig rig;
  ui::HeadlessWindow& main = rig.OpenMainWindow();
  EXPECT_FALSE(main.IsItemEnabled(res::kStatusField));
  // The items are compared with their leading spaces and decimal commas, because the text is what
  // the user sees and the order is what a selection index refers to. The degree sign is one
  // character but two bytes in UTF-8.
  EXPECT_EQ(main.ComboItems(res::kTimingCombo),
            (std::vector<std::string>{" 0\u00B0", " 7,5\u00B0", "15,0\u00B0", "22,5\u00B0",
                                      "30,0\u00B0", "auto"}));
  EXPECT_EQ(main.ComboItems(res::kBrakeCombo),
            (std::vector<std::string>{" off", "hard", "medium", "soft"}));
  EXPECT_EQ(rig.app().state().shell.start_directory, rig.dir().path());
}

// COM2 with an adapter, COM3 with a second one.
struct TwoPortRig {
  // Options() is static because it runs while the rig member is still being initialised. The main
  // window is open once the constructor ends, so tests can use rig.main() at once.
  TwoPortRig() : rig(Options()) { rig.OpenMainWindow(); }
  static RigOptions Options() {
    RigOptions options;
    options.adapter_port = "COM2";
    options.setup_port = "COM2";
    options.second_adapter_port = "COM3";
    return options;
  }
  static constexpr int kCom2 = res::kPortCom1Item + 1;
  static constexpr int kCom3 = res::kPortCom1Item + 2;
  Rig rig;
};

// Start-up opens no port, so COM2 is chosen from the menu first although it is already selected;
// without that step there would be nothing for the change to COM3 to close.
TEST(PortMenu, ChoosingCom3ClosesCom2AndDetectsTheAdapterOnCom3) {
  TwoPortRig f;
  ASSERT_TRUE(f.rig.main().ChooseMenu(TwoPortRig::kCom2));
  ASSERT_TRUE(f.rig.adapter().is_open());
  ASSERT_TRUE(f.rig.link_state().adapter_detected);

  ASSERT_TRUE(f.rig.main().ChooseMenu(TwoPortRig::kCom3));

  EXPECT_FALSE(f.rig.adapter().is_open());
  EXPECT_TRUE(f.rig.second_adapter().is_open());
  EXPECT_TRUE(f.rig.link_state().adapter_detected);
  EXPECT_EQ(f.rig.link_state().port_name, "COM3");
  EXPECT_EQ(f.rig.link_state().port_kind, link::PortKind::kSerial);
  EXPECT_EQ(CheckedPorts(f.rig.main()), (std::vector<int>{TwoPortRig::kCom3}));
  // A successful change is silent: no message box and no other desktop event.
  EXPECT_TRUE(f.rig.desktop().transcript().empty());
  EXPECT_EQ(ReadBytes(f.rig.SetupFilePath()), "COM2");  // stored only by End
}

// A menu item whose port cannot be used, with the message and the link state that must follow.
struct FailureCase {
  const char* name;
  int item;
  bool no_adapter;
  const char* text;
  bool port_open;
  // A port that does not open returns before the flag is cleared; with the
  // port closed the flag has no effect on the lines.
  bool detected_after;
  // Beside the text: why, as the ports said it ("" when they said nothing).
  const char* detail;
};

class PortChangeFails : public ::testing::TestWithParam<FailureCase> {};

// The failure goes through ReportFailure: the StatusField is enabled and
// blank while the box (owned by the main window) is up, disabled after.
TEST_P(PortChangeFails, ReportsAndKeepsTheNewPortSelected) {
  // COM2 is opened first in both cases, so the adapter_detected flag is set before the change and
  // the test can tell a cleared flag from an untouched one.
  const FailureCase c = GetParam();
  TwoPortRig f;
  ASSERT_TRUE(f.rig.main().ChooseMenu(TwoPortRig::kCom2));
  // Set on the second controller alone and after COM2 was opened, so the first choice still
  // succeeds.
  f.rig.second_controller().faults().no_adapter = c.no_adapter;
  bool enabled_during_box = false;
  std::string text_during_box;
  // The answerer runs while the box is up, which is the one moment the enabled field can be seen;
  // both locals are captured by reference and outlive the call to ChooseMenu.
  f.rig.desktop().SetAnswerer([&](const DesktopEvent&) {
    enabled_during_box = f.rig.main().IsItemEnabled(res::kStatusField);
    text_during_box = f.rig.main().Text(res::kStatusField);
    return ui::Answer::kOk;
  });

  // True tells that the menu command ran, not that the port change worked.
  ASSERT_TRUE(f.rig.main().ChooseMenu(c.item));

  const std::vector<DesktopEvent> boxes = f.rig.desktop().MessageBoxes();
  // ASSERT, since boxes[0] below needs an element.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, c.text);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].owner, res::kMainWindowTemplate);
  EXPECT_EQ(boxes[0].buttons, ui::Buttons::kOk);
  EXPECT_EQ(boxes[0].detail, c.detail);
  EXPECT_TRUE(enabled_during_box);
  // The blank is one space, not an empty text.
  EXPECT_EQ(text_during_box, " ");
  EXPECT_EQ(f.rig.main().Text(res::kStatusField), " ");
  EXPECT_FALSE(f.rig.main().IsItemEnabled(res::kStatusField));
  EXPECT_EQ(CheckedPorts(f.rig.main()), (std::vector<int>{c.item}));
  // The old port is closed even though the new one failed; there is no return to COM2.
  EXPECT_FALSE(f.rig.adapter().is_open());
  EXPECT_EQ(f.rig.link_state().port_open, c.port_open);
  EXPECT_EQ(f.rig.link_state().adapter_detected, c.detected_after);
}

// With NoLoopBack, COM3 opens but no adapter answers, so the port stays open and the flag is
// cleared. With NoDevice, COM4 (offset 3) does not open at all, so the port ends closed, the flag
// keeps its value from COM2, and the box carries the reason as detail.
INSTANTIATE_TEST_SUITE_P(Ports, PortChangeFails,
                         ::testing::Values(FailureCase{"NoLoopBack", TwoPortRig::kCom3, true,
                                                       "No Adaptor found at COM3\n", true, false,
                                                       ""},
                                           FailureCase{"NoDevice", res::kPortCom1Item + 3, false,
                                                       "COM-Init-Error!", false, true,
                                                       "COM4: nothing is plugged in"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// End stores the selected port, closes it and ends the window with result 1. CommandOne below ends
// with the same result but without the first two steps.
TEST(End, StoresThePortAndClosesIt) {
  TwoPortRig f;
  ASSERT_TRUE(f.rig.main().ChooseMenu(TwoPortRig::kCom3));
  ASSERT_TRUE(f.rig.second_adapter().is_open());
  ASSERT_TRUE(f.rig.main().Click(res::kEndButton));
  EXPECT_EQ(ReadBytes(f.rig.SetupFilePath()), "COM3");
  EXPECT_FALSE(f.rig.second_adapter().is_open());
  EXPECT_FALSE(f.rig.link_state().port_open);
  EXPECT_TRUE(f.rig.main().ended());
  EXPECT_EQ(f.rig.main().result(), 1);
}

TEST(End, KeepsTheRestOfTheFile) {
  TwoPortRig f;
  // Written after the window opened, so End has to work on the file as it is now: the first four
  // bytes change from COM2 to COM3 and the line break and the rest stay.
  testing::WriteBytes(f.rig.SetupFilePath(), "COM2\r\nrest");
  ASSERT_TRUE(f.rig.main().ChooseMenu(TwoPortRig::kCom3));
  f.rig.main().Command(0x10000 | res::kEndButton);  // only the low 16 bits count
  EXPECT_EQ(ReadBytes(f.rig.SetupFilePath()), "COM3\r\nrest");
  EXPECT_TRUE(f.rig.main().ended());
}

TEST(CommandOne, EndsWithoutSavingOrClosing) {
  TwoPortRig f;
  ASSERT_TRUE(f.rig.main().ChooseMenu(TwoPortRig::kCom3));
  f.rig.main().Command(res::kOkCommand);
  // COM3 is the selected port by now, yet the file still names the port it was set up with.
  EXPECT_EQ(ReadBytes(f.rig.SetupFilePath()), "COM2");
  EXPECT_TRUE(f.rig.main().ended());
  EXPECT_EQ(f.rig.main().result(), 1);
  EXPECT_TRUE(f.rig.link_state().port_open);  // the program's exit closes it
}

TEST(About, ShowsTheVersionInItsOwnBox) {
  Rig rig;
  rig.OpenMainWindow();
  ASSERT_TRUE(rig.main().ChooseMenu(res::kAboutItem));
  const std::vector<DesktopEvent> boxes = rig.desktop().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Compared with the end of the text, so nothing may follow the version, not even a line break.
  // The size check above the substr keeps the subtraction from wrapping below zero.
  const std::string ending = std::string("Software Version: ") + "  " + "20";
  ASSERT_GE(boxes[0].text.size(), ending.size());
  EXPECT_EQ(boxes[0].text.substr(boxes[0].text.size() - ending.size()), ending);
  EXPECT_NE(boxes[0].text.find("\nLicence: GPL-3.0-or-later.\n"), std::string::npos);
  EXPECT_EQ(boxes[0].caption, "ORVENTA-PC Setup");
  // Owner 0 means the box does not belong to the main window, unlike the port errors, which carry
  // its template id.
  EXPECT_EQ(boxes[0].owner, 0);
  EXPECT_EQ(boxes[0].buttons, ui::Buttons::kOk);
  EXPECT_FALSE(rig.main().ended());
}

TEST(HelpFile, MissingShowsTheErrorAndOpensNothing) {
  Rig rig;
  rig.OpenMainWindow();
  ASSERT_TRUE(rig.main().ChooseMenu(res::kHelpFileItem));
  // One event in the whole transcript proves both halves: the box was shown and no document was
  // opened.
  ASSERT_EQ(rig.desktop().transcript().size(), 1u);
  const DesktopEvent box = rig.desktop().transcript()[0];
  EXPECT_EQ(box.kind, DesktopEvent::Kind::kMessageBox);
  EXPECT_EQ(box.text, "pc-setup.htm not found!");
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.owner, 0);
}

TEST(HelpFile, PresentIsOpenedByTheDesktop) {
  Rig rig;
  rig.OpenMainWindow();
  testing::WriteBytes(rig.dir().File("pc-setup.htm"), "<html></html>");
  ASSERT_TRUE(rig.main().ChooseMenu(res::kHelpFileItem));
  ASSERT_EQ(rig.desktop().transcript().size(), 1u);
  const DesktopEvent open = rig.desktop().transcript()[0];
  EXPECT_EQ(open.kind, DesktopEvent::Kind::kOpenDocument);
  // Compares the files the two paths lead to, not their spelling, so a relative path or a link
  // would pass too.
  EXPECT_TRUE(std::filesystem::equivalent(open.text, rig.dir().File("pc-setup.htm")));
}

TEST(HelpFile, WithoutAViewerSaysWhereTheGuideIs) {
  Rig rig;
  rig.OpenMainWindow();
  testing::WriteBytes(rig.dir().File("pc-setup.htm"), "<html></html>");
  rig.desktop().SetDocumentOpener([](const std::string&) { return false; });
  ASSERT_TRUE(rig.main().ChooseMenu(res::kHelpFileItem));
  // The failed attempt is recorded as well, so the transcript holds the open event first and the
  // error box after it.
  ASSERT_EQ(rig.desktop().transcript().size(), 2u);
  const DesktopEvent open = rig.desktop().transcript()[0];
  const DesktopEvent box = rig.desktop().transcript()[1];
  EXPECT_EQ(box.kind, DesktopEvent::Kind::kMessageBox);
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.owner, 0);
  // The box must name the same path that was handed to the desktop, hence the text is built from
  // the first event.
  EXPECT_EQ(box.text,
            "No program to show the guide was found.\nOpen it in a web browser:\n" + open.text);
}

TEST(Dispatch, UnlistedAndGrayedCommandsDoNothing) {
  Rig rig;
  rig.OpenMainWindow();
  // A grayed item refuses the choice, so ChooseMenu returns false and no command runs.
  EXPECT_FALSE(rig.main().ChooseMenu(res::kServicePageItem));
  // Command reports nothing back here, so that these ids are ignored shows in the empty transcript
  // and the window still being open.
  for (int id : {res::kForwardReverseCheck, res::kStatusField, 9999}) rig.main().Command(id);
  EXPECT_TRUE(rig.desktop().transcript().empty());
  EXPECT_FALSE(rig.main().ended());
}

// The commands that talk to the controller make the main window current;
// the shell's own commands do not.
TEST(Dispatch, ControllerCommandsSetTheCurrentWindow) {
  // Each id gets its own rig, because a window made current by an earlier command would hide one
  // that fails to set it.
  for (int id : {res::kOpenUpdateFileItem, res::kReadButton, res::kWriteMemory2Item,
                 res::kLogFileItem, res::kControllerInfoItem, res::kRpmSetupButton}) {
    Rig rig;
    rig.OpenMainWindow();
    rig.main().Command(id);
    EXPECT_EQ(rig.app().shell().current_window(), &rig.main()) << id;
  }
  Rig rig;
  rig.OpenMainWindow();
  // One rig is enough for these two, since the pointer must still be null after both.
  rig.main().Command(res::kAboutItem);
  rig.main().Command(res::kPortCom1Item);
  EXPECT_EQ(rig.app().shell().current_window(), nullptr);
}

}  // namespace
}  // namespace orv
