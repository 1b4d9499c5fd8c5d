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

// A part of a line that its name is not in yet ("Sid" of "Side 2 is
// defeated."): its words, as far as they go.
std::string partName(std::string_view part) {
  const size_t first = part.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  part.remove_prefix(first);
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  return std::string(part);
}

}  // namespace

std::string withdrawalLine(std::string_view withdrawn, const RecordLineName& nameOf, bool lastByteUnsure) {
  std::vector<std::string_view> lines = linesOf(withdrawn);
  const bool endsInAPart = !withdrawn.empty() && withdrawn.back() != '\n';
  // A part whose last byte may not have gone out: a name it has only with
  // that byte would not be the paper's.
  const bool partUnsure = lastByteUnsure && endsInAPart && withdrawn.back() != '\r';
  std::string names;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool part = endsInAPart && i + 1 == lines.size();
    std::string name = nameOf ? nameOf(lines[i]) : std::string();
    if (part && partUnsure && !name.empty() && nameOf(lines[i].substr(0, lines[i].size() - 1)) != name) name.clear();
    // A line without a name goes on the named one before it (a line that
    // reached the last column); but for that, a part is named by its words.
    const bool goesOn = i > 0 && lines[i - 1].size() >= kLineWidth;
    if (name.empty() && nameOf && part && !goesOn) name = partName(lines[i]);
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
  if (endsInAPart || lastByteUnsure) line += "\r\n";
  return line + text + "\r\n";
}

}  // namespace tarnwick
