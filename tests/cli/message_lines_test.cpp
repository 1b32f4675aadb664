// Message boxes as lines, and who answers the questions.
#include "cli/message_lines.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_rig.h"
#include "cli/exit_codes.h"

namespace orv {
namespace {

using cli::MessageLine;

// Checks how message boxes become lines on the error stream and how their questions get an answer.
// A MessagePrinter is hooked into a HeadlessDesktop as its answerer, so each box the desktop shows
// passes through the printer, which writes the line and returns the answer. The printer must be
// hooked in before the first box is shown. The last tests run whole commands through CliRig to see
// the same lines come out of a failed port choice.
TEST(MessageLine, OneLinePerBoxCaptionFirst) {
  struct Case {
    const char* caption;
    const char* text;
    const char* line;
  };
  // A line break and the blanks around it become one space, however many breaks follow each other,
  // and breaks at the end vanish: "Part Family: 93\n\nLockbits: FF\n" gives "Part Family: 93
  // Lockbits: FF". An empty caption drops its colon too.
  const Case cases[] = {
      {"Error!", "Low voltage cutoff with RPM-controller not possible!",
       "Error!: Low voltage cutoff with RPM-controller not possible!"},
      {"Error", "PC-Program not suitable,\nPlease download the compatible software !",
       "Error: PC-Program not suitable, Please download the compatible software !"},
      {"Error", "Function not available with \nthis version of controller!",
       "Error: Function not available with this version of controller!"},
      {"Error", "No Adaptor found at COM3\n", "Error: No Adaptor found at COM3"},
      {"ERROR!", "  PORT ?", "ERROR!: PORT ?"},
      {"", "open error!", "open error!"},
      {"Info:", "Vendor Code: 1E\nPart Family: 93\n\nLockbits: FF\n",
       "Info: Vendor Code: 1E Part Family: 93 Lockbits: FF"},
      {"Warning!",
       "Compatibility cannot be checked, as setup was not made.\n We advise to run setup first. "
       "\nStart update without setup?",
       "Warning!: Compatibility cannot be checked, as setup was not made. We advise to run setup "
       "first. Start update without setup?"},
      {"calibration successful!", "correct: A5\n\nold: 9C\nnew: A5",
       "calibration successful!: correct: A5 old: 9C new: A5"},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageLine(c.caption, c.text), c.line) << c.text;
}

// Unlike MessageLine, TextLines keeps the line structure: the double break yields an empty entry,
// while a single break at the end adds none.
TEST(MessageLine, TextLinesKeepEmptyLinesInside) {
  EXPECT_EQ(cli::TextLines("correct: A5\n\nold: 9C\nnew: A5"),
            (std::vector<std::string>{"correct: A5", "", "old: 9C", "new: A5"}));
  EXPECT_EQ(cli::TextLines("Fuse LB: E4\n"), (std::vector<std::string>{"Fuse LB: E4"}));
}

struct Asked {
  ui::Answer answer;
  std::string err;
};

// Shows one OK/Cancel box with the printer as answerer and returns the answer with what was
// printed. The prompt must not reach standard output, which is checked here for each case.
Asked AskStartUpdate(bool yes, bool terminal, const std::string& typed) {
  std::istringstream in(typed);
  std::ostringstream out;
  std::ostringstream err;
  cli::Environment env{in, out, err};
  env.in_is_terminal = terminal;
  cli::MessagePrinter printer(env, yes);
  ui::HeadlessDesktop desktop;
  desktop.SetAnswerer(printer.AsAnswerer());
  const ui::Answer answer =
      desktop.MessageBox(nullptr, "Start Update?", "Warning!", ui::Buttons::kOkCancel);
  EXPECT_TRUE(out.str().empty());
  return {answer, err.str()};
}

TEST(Questions, YesAnswersOkTerminalAsksOtherwiseCancel) {
  struct Case {
    bool yes;
    bool terminal;
    const char* typed;
    ui::Answer answer;
    const char* err;
  };
  // --yes wins over the terminal, so the typed "n" in the second row changes nothing. Without a
  // terminal the answer is Cancel even though "y" is waiting in the input. On a terminal only a
  // yes counts, blanks around it ignored; an empty line, "no" and the end of input all cancel. At
  // the end of input nobody pressed Enter, so the printer ends the prompt line itself.
  const Case cases[] = {
      {true, false, "", ui::Answer::kOk, "Warning!: Start Update? [OK: --yes]\n"},
      {true, true, "n\n", ui::Answer::kOk, "Warning!: Start Update? [OK: --yes]\n"},
      {false, false, "y\n", ui::Answer::kCancel,
       "Warning!: Start Update? [Cancel: no terminal to ask, see --yes]\n"},
      {false, true, "y\n", ui::Answer::kOk, "Warning!: Start Update? [y/N] "},
      {false, true, " yes \n", ui::Answer::kOk, "Warning!: Start Update? [y/N] "},
      {false, true, "\n", ui::Answer::kCancel, "Warning!: Start Update? [y/N] "},
      {false, true, "no\n", ui::Answer::kCancel, "Warning!: Start Update? [y/N] "},
      {false, true, "", ui::Answer::kCancel, "Warning!: Start Update? [y/N] \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.yes ? " --yes" : "") + (c.terminal ? " tty" : ""));
    const Asked asked = AskStartUpdate(c.yes, c.terminal, c.typed);
    EXPECT_EQ(asked.answer, c.answer);
    EXPECT_EQ(asked.err, c.err);
  }
}

TEST(Questions, OkBoxesAreNeverAskedAndResultBoxesAreLeftToTheCommand) {
  std::istringstream in("n\n");
  std::ostringstream out;
  std::ostringstream err;
  cli::Environment env{in, out, err};
  env.in_is_terminal = true;
  cli::MessagePrinter printer(env, false);
  // Boxes this predicate picks out are not printed by the printer, so the "Info:" box below leaves
  // no trace in err while "Error!" does.
  printer.SetResultBoxes([](const ui::DesktopEvent& box) { return box.caption == "Info:"; });
  ui::HeadlessDesktop desktop;
  desktop.SetAnswerer(printer.AsAnswerer());
  desktop.MessageBox(nullptr, "writing error!", "Error!", ui::Buttons::kOk);
  desktop.MessageBox(nullptr, "Vendor Code: 1E\n", "Info:", ui::Buttons::kOk);
  EXPECT_EQ(err.str(), "Error!: writing error!\n");
  // The input is a terminal with "n" waiting, so a box that wrongly asked would have consumed it;
  // reading it back shows that neither did.
  std::string left;
  std::getline(in, left);
  EXPECT_EQ(left, "n") << "an OK box read the user's input";
}

// Why a port failed goes on an indented line of its own after the box's line.
TEST(MessageLines, ADetailFollowsOnAnIndentedLine) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  cli::Environment env{in, out, err};
  cli::MessagePrinter printer(env, false);
  ui::HeadlessDesktop desktop;
  desktop.SetAnswerer(printer.AsAnswerer());
  desktop.DetailedMessageBox(nullptr, "COM-Init-Error!", "Error",
                             "/dev/ttyUSB0 does not exist:\nis the cable plugged in?");
  // An empty detail must not produce an indented line, not even a blank one.
  desktop.DetailedMessageBox(nullptr, "No Adaptor found at COM3\n", "Error", "");
  EXPECT_EQ(err.str(),
            "Error: COM-Init-Error!\n"
            "  /dev/ttyUSB0 does not exist: is the cable plugged in?\n"
            "Error: No Adaptor found at COM3\n");
  ASSERT_EQ(desktop.MessageBoxes().size(), 2u);
  // The desktop's record keeps the detail as it was given, line break included; only the printed
  // line joins it.
  EXPECT_EQ(desktop.MessageBoxes()[0].detail,
            "/dev/ttyUSB0 does not exist:\nis the cable plugged in?");
}

TEST(PortChoice, AFailedPortChoiceIsShownAsItsLineAndRefused) {
  {
    testing::CliRig rig;  // the adapter sits on COM1; COM3 does not open
    const testing::CliResult result = rig.Run({"--port", "COM3", "read"});
    EXPECT_EQ(result.exit_code, cli::kExitFailed);
    EXPECT_EQ(result.err, "Error: COM-Init-Error!\n");
    EXPECT_TRUE(result.out.empty());
  }
  {
    testing::CliRig rig;
    // Here the port does open but no adapter answers, which gives a different message from the
    // port above that cannot be opened. The empty log shows that the read never got as far as the
    // controller.
    rig.controller().faults().no_adapter = true;
    const testing::CliResult result = rig.Run({"--port", "COM1", "read"});
    EXPECT_EQ(result.exit_code, cli::kExitFailed);
    EXPECT_EQ(result.err, "Error: No Adaptor found at COM1\n");
    EXPECT_TRUE(rig.controller().log().empty());
  }
}

TEST(PortChoice, PortOptionIsForThisRunOnly) {
  // The setup file starts with COM2, so a --port choice that was saved would show up as COM1 in
  // the check after the first run.
  testing::CliRig rig(sim::DefaultControllerModel(), "COM2");
  rig.Run({"--port", "COM1", "read"});
  EXPECT_EQ(rig.SetupFileBytes(), "COM2");
  rig.Run({"read"});  // ends with End: the same name written back
  EXPECT_EQ(rig.SetupFileBytes(), "COM2");
}

}  // namespace
}  // namespace orv
