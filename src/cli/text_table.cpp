#include "cli/text_table.h"

#include <algorithm>

namespace orv::cli {
namespace {

// Code points, so that labels with umlauts or "°" line up.
std::size_t Characters(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::string AlignedText(const TextRows& rows) {
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, Characters(row.first));
  std::string text;
  for (const auto& [label, value] : rows) {
    text += label + std::string(width - Characters(label) + 2, ' ') + value + '\n';
  }
  return text;
}

}  // namespace orv::cli
