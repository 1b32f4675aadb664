// Message boxes on a terminal: each box becomes one line on standard error
// (and a box's detail, why a port failed, an indented line after it),
// and the update's OK/Cancel questions are answered by --yes, by the user on
// a terminal, or else with Cancel; once a stop signal came, with Cancel. A
// signal at the terminal's prompt ends it (the handlers restart no read):
// Cancel.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/environment.h"
#include "ui/headless.h"

namespace orv::cli {

// "Caption: text" with the text's lines trimmed and joined by one space; a
// caption that already ends in ':' gets no second one; an empty caption
// gives the text alone.
std::string MessageLine(std::string_view caption, std::string_view text);

// The text's lines, each trimmed at its end, without a final empty line.
std::vector<std::string> TextLines(std::string_view text);

class MessagePrinter {
 public:
  MessagePrinter(Environment& env, bool assume_yes) : env_(env), assume_yes_(assume_yes) {}

  // Boxes for which this returns true are a command's result, shown by the
  // command itself instead of on standard error.
  void SetResultBoxes(std::function<bool(const ui::DesktopEvent&)> is_result) {
    is_result_ = std::move(is_result);
  }
  // Runs before each line, so that a progress line can end first.
  void SetBeforeLine(std::function<void()> before_line) { before_line_ = std::move(before_line); }

  // Shows the box and gives its answer; what HeadlessDesktop's answerer does.
  ui::Answer Show(const ui::DesktopEvent& box);
  ui::HeadlessDesktop::Answerer AsAnswerer() {
    return [this](const ui::DesktopEvent& box) { return Show(box); };
  }

 private:
  ui::Answer Ask(const std::string& line);

  Environment& env_;
  bool assume_yes_;
  std::function<bool(const ui::DesktopEvent&)> is_result_;
  std::function<void()> before_line_;
};

}  // namespace orv::cli
