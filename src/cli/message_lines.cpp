/*
 * Turns message boxes into single lines and decides the answer to each. Show records the box,
 * leaves a command's result to the command, and prints the rest. For a question, a stop signal
 * outranks --yes, and --yes outranks asking the user.
 */
#include "cli/message_lines.h"

#include <istream>
#include <ostream>

namespace orv::cli {
namespace {

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A box's detail (why a port failed) goes on its own line under the box's.
constexpr std::string_view kDetailIndent = "  ";

}  // namespace

std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The bound includes text.size(), so text ending in a newline yields one more, empty line; the
  // loop after this one removes it.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    const std::size_t last = line.find_last_not_of(" \t\r");
    lines.emplace_back(last == std::string_view::npos ? std::string_view()
                                                      : line.substr(0, last + 1));
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Caption "Error" with the text "No link.", an empty line and "  Check cable." gives "Error: No
// link. Check cable." Without text the result is just "Error:".
std::string MessageLine(std::string_view caption, std::string_view text) {
  std::string joined;
  for (const std::string& line : TextLines(text)) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += trimmed;
  }
  const std::string_view head = Trim(caption);
  if (head.empty()) return joined;
  std::string result(head);
  if (head.back() != ':') result += ':';
  if (!joined.empty()) result += ' ' + joined;
  return result;
}

ui::Answer MessagePrinter::Show(const ui::DesktopEvent& box) {
  if (env_.shown_boxes != nullptr) env_.shown_boxes->push_back(box);
  // A result box is already recorded above but returns before the hook and the printing, and gets
  // OK whatever its buttons are.
  if (is_result_ && is_result_(box)) return ui::Answer::kOk;
  // Has to run before the prompt as well as before plain lines, or they would be appended to an
  // unfinished progress line.
  if (before_line_) before_line_();
  const std::string line = MessageLine(box.caption, box.text);
  if (box.buttons == ui::Buttons::kOk) {
    env_.err << line << '\n';
    if (!box.detail.empty()) env_.err << kDetailIndent << MessageLine("", box.detail) << '\n';
    env_.err << std::flush;
    return ui::Answer::kOk;
  }
  // Tested before --yes, so that a run being stopped does not agree to further work.
  if (env_.stop_signals != nullptr && env_.stop_signals->Seen().count > 0) {
    env_.err << line << " [Cancel: stopping]\n" << std::flush;
    return ui::Answer::kCancel;
  }
  if (assume_yes_) {
    env_.err << line << " [OK: --yes]\n" << std::flush;
    return ui::Answer::kOk;
  }
  if (env_.in_is_terminal) return Ask(line);
  env_.err << line << " [Cancel: no terminal to ask, see --yes]\n" << std::flush;
  return ui::Answer::kCancel;
}

ui::Answer MessagePrinter::Ask(const std::string& line) {
  env_.err << line << " [y/N] " << std::flush;
  std::string reply;
  // End of input or a failed read counts as Cancel. The newline closes the prompt's line, as no
  // typed Enter did.
  if (!std::getline(env_.in, reply)) {
    env_.err << '\n';
    return ui::Answer::kCancel;
  }
  const std::string_view answer = Trim(reply);
  // Anything outside this list is Cancel, including an empty reply and spellings such as "yEs".
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes"
             ? ui::Answer::kOk
             : ui::Answer::kCancel;
}

}  // namespace orv::cli
