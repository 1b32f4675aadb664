// ShowStatus: what reaches the StatusField of the CurrentWindow.
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <string>

#include "resources/control_ids.h"
#include "support/rig.h"

namespace orv {
namespace {

using testing::Rig;

// Expected after the kept text whatever its length, so "OK" is checked as 82 characters.
const std::string kBlanks(80, ' ');

struct StatusCase {
  const char* name;
  std::string status_text;
  std::string shown;
};

class ShowStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ShowStatus, KeepsTheTextUpToItsFirstControlOrNonAsciiCharacter) {
  const StatusCase c = GetParam();
  Rig rig;
  rig.OpenMainWindow();
  shell::Shell& shell = rig.app().shell();
  shell.SetCurrentWindow(&rig.main());
  // Read after SetCurrentWindow, so the check below counts only the repaints from SetStatusText
  // and ShowStatus, which must add up to one.
  const int repaints = rig.main().repaints();
  shell.SetStatusText(c.status_text);
  shell.ShowStatus();
  EXPECT_EQ(rig.main().Text(res::kStatusField), c.shown);
  EXPECT_EQ(rig.main().repaints(), repaints + 1);
}

// The shown text ends before 0x0A, 0x0D or 0xC2, while 0x7F passes through. Of 150 characters 124
// remain, which with the blanks makes 204. The literals are split after \x7F and \xB0 because a
// hex escape would otherwise take the following b or C as another digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShowStatus,
    ::testing::Values(StatusCase{"Plain", "einlesen......", "einlesen......" + kBlanks},
                      StatusCase{"LineBreak", "OK\nmore", "OK" + kBlanks},
                      StatusCase{"CarriageReturn", "page 3\r", "page 3" + kBlanks},
                      StatusCase{"Empty", "", kBlanks},
                      StatusCase{"Del",
                                 "a\x7F"
                                 "b",
                                 "a\x7F"
                                 "b" +
                                     kBlanks},
                      StatusCase{"NonAscii",
                                 "Temp 5\xC2\xB0"
                                 "C",
                                 "Temp 5" + kBlanks},
                      StatusCase{"Long", std::string(150, 'x'), std::string(124, 'x') + kBlanks}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The main window is open but SetCurrentWindow is not called, so its field stays empty and no
// repaint is counted.
TEST(ShowStatusWithoutWindow, ChangesNothing) {
  Rig rig;
  rig.OpenMainWindow();
  rig.app().shell().SetStatusText("einlesen......");
  rig.app().shell().ShowStatus();
  EXPECT_EQ(rig.main().Text(res::kStatusField), "");
  EXPECT_EQ(rig.main().repaints(), 0);
}

}  // namespace
}  // namespace orv
