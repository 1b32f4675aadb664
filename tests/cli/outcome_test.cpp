// The one rule for a step's success, and the progress display.
#include "cli/outcome.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/progress.h"

namespace orv {
namespace {

using ui::DesktopEvent;

// Checks how a step's success is judged from what the desktop recorded, and how status texts are
// turned into a progress line. Beep and Box build desktop events by hand; Judge takes a list of
// them, the final status text and the signal expected of that step, and returns a verdict. The
// progress tests feed status texts to the parser, the bar and the line writer directly, without a
// desktop.
DesktopEvent Beep() {
  DesktopEvent event;
  event.kind = DesktopEvent::Kind::kBeep;
  return event;
}

DesktopEvent Box(const char* caption, ui::Buttons buttons = ui::Buttons::kOk,
                 ui::Answer answer = ui::Answer::kOk) {
  DesktopEvent event;
  event.caption = caption;
  event.text = "text";
  event.buttons = buttons;
  event.answer = answer;
  return event;
}

TEST(StepVerdict, NeedsTheSignalAndNoErrorBox) {
  // The status field comes padded with blanks, so Judge has to find "OK" despite them.
  const std::string ok_field = "OK" + std::string(80, ' ');
  const cli::SuccessSignal read = cli::SuccessSignal::BeepAndStatus("OK");
  struct Case {
    const char* what;
    std::vector<DesktopEvent> events;
    std::string status;
    bool worked;
    bool cancelled;
    bool error_shown;
  };
  // Beep and status are both needed, since an "OK" may be left from an earlier step. An error box
  // outweighs both, a warning does not. A cancelled question counts as cancelled, not as an error.
  const std::vector<Case> cases = {
      {"beep and OK", {Beep()}, ok_field, true, false, false},
      {"OK left from before, no beep", {}, "OK", false, false, false},
      {"beep, field blank", {Beep()}, " ", false, false, false},
      {"error box", {Box("Error"), Beep()}, "OK", false, false, true},
      {"empty caption is an error", {Box(""), Beep()}, "OK", false, false, true},
      {"warning on the way", {Box("Warning:"), Beep()}, "OK", true, false, false},
      {"question answered OK",
       {Box("Warning!", ui::Buttons::kOkCancel), Beep()},
       "OK",
       true,
       false,
       false},
      {"question answered Cancel",
       {Box("Warning!", ui::Buttons::kOkCancel, ui::Answer::kCancel)},
       " ",
       false,
       true,
       false},
  };
  for (const Case& c : cases) {
    const cli::StepVerdict verdict = cli::Judge(c.events, c.status, read);
    EXPECT_EQ(verdict.worked, c.worked) << c.what;
    EXPECT_EQ(verdict.cancelled, c.cancelled) << c.what;
    EXPECT_EQ(verdict.error_shown, c.error_shown) << c.what;
  }
}

TEST(StepVerdict, ResultBoxesAreTheResultNotErrors) {
  const cli::SuccessSignal info = cli::SuccessSignal::ResultBox({"Info:"});
  const cli::StepVerdict shown = cli::Judge({Box("Info:")}, "", info);
  EXPECT_TRUE(shown.worked);
  ASSERT_EQ(shown.result_boxes.size(), 1u);
  // No events at all fail a step that must show a result box, yet satisfy Quiet, which asks for no
  // signal.
  EXPECT_FALSE(cli::Judge({}, "", info).worked);
  EXPECT_FALSE(cli::Judge({Box("ERROR!")}, "", info).worked);
  EXPECT_TRUE(cli::Judge({}, "", cli::SuccessSignal::Quiet()).worked);
}

TEST(Progress, PercentagesOfTheStatusField) {
  EXPECT_EQ(cli::StatusPercentage("42%" + std::string(80, ' ')), 42);
  EXPECT_EQ(cli::StatusPercentage("0%"), 0);
  EXPECT_EQ(cli::StatusPercentage("100%"), 100);
  EXPECT_EQ(cli::StatusPercentage("Updating..."), std::nullopt);
  EXPECT_EQ(cli::StatusPercentage("%"), std::nullopt);
  EXPECT_EQ(cli::StatusPercentage("4a%"), std::nullopt);
  EXPECT_EQ(cli::StatusPercentage("OK"), std::nullopt);
  // Half of ten cells is five marks; the number is right-aligned to three places, so the line
  // keeps its length up to 100%.
  EXPECT_EQ(cli::ProgressBar(50, 10), "[#####     ]  50%");
  EXPECT_EQ(cli::ProgressBar(100, 4), "[####] 100%");
}

TEST(Progress, OneLineRewrittenUntilBroken) {
  std::ostringstream out;
  cli::ProgressLine line(out);
  line.Show(" ");  // a cleared field draws nothing
  line.Show("connecting....   ");
  line.Show("connecting....");  // the same text: nothing drawn
  line.Show("Updating...");
  // A bare percentage takes its label from the text before it, here "Updating" without the dots.
  line.Show("7%");
  line.Break();
  // The first Break ended the line, so this one must add no second newline.
  line.Break();
  EXPECT_EQ(out.str(),
            "\rconnecting....\rUpdating...   \rUpdating [##                            ]   7%\n");
}

}  // namespace
}  // namespace orv
