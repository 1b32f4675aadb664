/*
 * Turns status texts into a terminal line that is redrawn in place. Show trims the text, draws a
 * percentage as a bar and anything else as it is, and remembers text and width for the next call.
 * Break ends the line and forgets both, so the next Show starts afresh.
 */
#include "cli/progress.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "cli/outcome.h"
#include "shell/text_format.h"

namespace orv::cli {

std::optional<int> StatusPercentage(std::string_view status) {
  const std::string text = shell::TrimBlanks(status);
  // Lets through one to three digits and the sign; "999%" yields 999, which ProgressBar clamps to
  // 100.
  if (text.size() < 2 || text.size() > 4 || text.back() != '%') return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::string ProgressBar(int percent, int width) {
  const int clamped = std::clamp(percent, 0, 100);
  // Integer division rounds down: 45 percent of width 30 fills 13 places, and just 100 fills them
  // all.
  const int filled = clamped * width / 100;
  char number[8];
  std::snprintf(number, sizeof number, "%3d%%", clamped);
  return "[" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(width - filled), ' ') + "] " + number;
}

void ProgressLine::Show(std::string_view status) {
  const std::string text = shell::TrimBlanks(status);
  // A cleared field says nothing new; the last line stays until Break.
  if (text.empty() || (open_ && text == shown_)) return;
  shown_ = text;
  const std::optional<int> percent = StatusPercentage(text);
  const std::string line = percent ? "Updating " + ProgressBar(*percent) : text;
  // Blanks over what a longer line left.
  const std::size_t pad = width_ > line.size() ? width_ - line.size() : 0;
  out_ << '\r' << line << std::string(pad, ' ') << std::flush;
  width_ = line.size();
  open_ = true;
}

void ProgressLine::Break() {
  if (!open_) return;
  out_ << '\n' << std::flush;
  open_ = false;
  width_ = 0;
  shown_.clear();
}

}  // namespace orv::cli
