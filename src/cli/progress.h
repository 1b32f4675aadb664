// The update's progress on a terminal: the StatusField's texts as one line
// that rewrites itself, percentages as a bar.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace orv::cli {

// The percentage of a StatusField text such as "42%" (blanks around it
// allowed), or nullopt for any other text.
std::optional<int> StatusPercentage(std::string_view status);

// "[#########           ]  45%" for 0..100.
std::string ProgressBar(int percent, int width = 30);

class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& out) : out_(out) {}

  // Shows a StatusField text; nothing happens while it stays the same or
  // is blank.
  void Show(std::string_view status);
  // Ends the line so that other output starts on a fresh one.
  void Break();

 private:
  std::ostream& out_;
  std::string shown_;
  std::size_t width_ = 0;  // characters on the line now
  bool open_ = false;
};

}  // namespace orv::cli
