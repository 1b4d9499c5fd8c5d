#include "replay/record_withdrawal.h"

#include <vector>

namespace tarnwick {

namespace {

constexpr size_t kLineWidth = 80;  // the printer's line

// How a withdrawn record line is named: an exchange by its number field
// ("[ 3]"), a defeat by its own words, the heading as such. The second line
// of an exchange too wide for one (from the 100th on) is part of the first.
std::string nameOf(std::string_view line) {
  if (line.substr(0, 1) == "[") {
    size_t close = line.find(']');
    return std::string(line.substr(0, close == std::string_view::npos ? line.size() : close + 1));
  }
  if (line.substr(0, 4) == "Side") return std::string(line);
  if (line.find("Side 1:") != std::string_view::npos || line.find("Side 2:") != std::string_view::npos)
    return "the heading";
  return "";
}

std::vector<std::string_view> linesOf(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string withdrawalLine(std::string_view withdrawn) {
  std::vector<std::string_view> lines = linesOf(withdrawn);
  std::string names;
  for (std::string_view line : lines) {
    std::string name = nameOf(line);
    if (name.empty()) continue;
    if (!names.empty()) names += ", ";
    names += name;
  }
  std::string text = "Withdrawn: " + names;
  if (names.empty() || text.size() > kLineWidth) {
    text = "Withdrawn: the last " + std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines");
  }
  std::string line;
  // Paper that stopped in the middle of a line (a printer fault) gets the
  // withdrawal on a line of its own.
  if (!withdrawn.empty() && withdrawn.back() != '\n') line += "\r\n";
  return line + text + "\r\n";
}

}  // namespace tarnwick
