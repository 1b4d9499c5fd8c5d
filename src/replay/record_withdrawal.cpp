#include "replay/record_withdrawal.h"

#include <vector>

namespace tarnwick {

namespace {

constexpr size_t kLineWidth = 80;  // the printer's line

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

std::string withdrawalLine(std::string_view withdrawn, const RecordLineName& nameOf) {
  std::vector<std::string_view> lines = linesOf(withdrawn);
  std::string names;
  for (std::string_view line : lines) {
    std::string name = nameOf ? nameOf(line) : std::string();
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
