/*
 * Turns a campaign into the text of two screen tables and three export formats. The tables pad or
 * cut each cell to a set width, while the exports walk every exchange of every battle. CSV and
 * JSON lines share one row of texts from rowOf, matched by position to kColumns, and differ in how
 * they quote it; Markdown builds its own shorter row from the same entry. Figures mostly pass
 * through shown, so tables and exports agree on their digits.
 */
#include "campaign/campaign_views.h"

#include <cstdio>
#include <vector>

#include "journal/shown_text.h"
#include "numbers/number_format.h"

namespace tarnwick {

namespace {

// A figure as the screen shows it, without the sign position's blank and
// the trailing one.
std::string shown(float v) {
  std::string t = numberText(v);
  if (!t.empty() && t[0] == ' ') t.erase(0, 1);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// At most `width` characters, the cut marked; a control character that a
// hand put into the file is shown as '?', so it cannot reach the terminal.
std::string fit(const std::string& raw, size_t width) {
  const std::string text = printable(raw);
  if (text.size() <= width) return text;
  // The mark counts towards the width: a name of 14 characters in a cell of 12 keeps its first 11
  // and gets "~".
  return text.substr(0, width - 1) + "~";
}

// A figure is never cut: it only takes more room.
std::string padded(const std::string& text, size_t width, bool right = false, bool figure = false) {
  const std::string t = figure ? text : fit(text, width);
  // The test comes before the subtraction because both sizes are unsigned: a figure longer than
  // its cell would otherwise wrap round to a huge count of blanks.
  const std::string blanks(width > t.size() ? width - t.size() : 0, ' ');
  return right ? blanks + t : t + blanks;
}

std::string fellText(int fell) { return fell == 0 ? "-" : "side " + std::to_string(fell); }

// `text` decides whether JSON writes the value quoted or as a bare number; CSV quotes by content
// alone.
struct Column {
  const char* name;
  bool text;
};

// The exports' columns, the battle's first.
const std::vector<Column> kColumns = {
    {"battle", true},       {"fought", true},       {"seed", true},        {"side1", true},      {"code1", true},
    {"start1", false},      {"left1", false},       {"side2", true},       {"code2", true},      {"start2", false},
    {"left2", false},       {"fell", false},        {"exchange", false},   {"kind", true},       {"strength1", false},
    {"percent1", false},    {"casualties1", false}, {"remaining1", false}, {"strength2", false}, {"percent2", false},
    {"casualties2", false}, {"remaining2", false},
};

// The values must keep the order and number of kColumns, as the JSON export indexes both with the
// same i. `n` counts from 0 and must be below the number of exchanges; the row shows it from 1.
std::vector<std::string> rowOf(const CampaignEntry& e, size_t n) {
  const CampaignExchange& x = e.exchanges[n];
  std::vector<std::string> row = {e.id,
                                  e.fought,
                                  e.seed,
                                  e.sides[0].name,
                                  e.sides[0].code,
                                  shown(e.sides[0].start),
                                  shown(e.sides[0].left),
                                  e.sides[1].name,
                                  e.sides[1].code,
                                  shown(e.sides[1].start),
                                  shown(e.sides[1].left),
                                  std::to_string(e.fell),
                                  std::to_string(n + 1),
                                  x.distant ? "distant" : "close"};
  // All four figures of side 1 come before those of side 2, as in the columns' order.
  for (int s = 0; s < 2; ++s)
    for (float v : {x.strength[s], x.percent[s], x.casualties[s], x.remaining[s]}) row.push_back(shown(v));
  return row;
}

// Quotes a field only if it holds a comma, a quote or a line break, or has a blank at either end,
// which a reader might trim. Quotes inside are doubled: a,"b" becomes "a,""b""". An empty field
// stays bare.
std::string csvField(const std::string& f) {
  if (f.find_first_of(",\"\r\n") == std::string::npos && (f.empty() || (f.front() != ' ' && f.back() != ' '))) return f;
  std::string out = "\"";
  for (char c : f) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  // Unsigned, so that a byte from 128 up compares as such and is not widened to a negative number
  // in the escape below.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c >= 127) {
      // A byte beyond ASCII only comes from a hand edit: kept as the Latin-1
      // character, so that any byte makes valid JSON.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + '"';
}

// The screen's "-.5" and ".5" as JSON writes them.
std::string jsonNumber(const std::string& n) {
  // JSON requires a digit before the point: "-.5" loses its sign, leaving ".5", and becomes
  // "-0.5".
  if (n.rfind("-.", 0) == 0) return "-0" + n.substr(1);
  if (!n.empty() && n[0] == '.') return "0" + n;
  return n;
}

std::string oneDecimal(float v) {
  // Even the largest float has 39 digits before the point, so sign, point, decimal and closing
  // zero still fit.
  char text[48];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
  return text;
}

}  // namespace

std::string forcesTable(const CampaignBook& book, bool all) {
  std::string out = "Force              Code     Now   First Btl Last fought      Against\n";
  bool anyFallen = false;
  for (const CampaignForce& f : campaignForces(book)) {
    if (f.fallen && !all) continue;
    anyFallen = anyFallen || f.fallen;
    // The star of a fallen force takes the place of the blank between two columns, so the rows
    // stay aligned. With no figure wider than its cell, a full line comes to 79 columns.
    std::string line = padded(f.name, 18) + ' ' + padded(f.code, 4) + ' ' + padded(shown(f.left), 7, true, true) +
                       (f.fallen ? '*' : ' ') + padded(shown(f.firstStart), 7, true, true) + ' ' +
                       padded(std::to_string(f.battles), 3, true, true) + ' ' + padded(f.lastFought, 16) + ' ' +
                       fit(f.lastAgainst, 18);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + '\n';
  }
  // The footnote appears only if a starred row was printed, which needs `all`.
  if (anyFallen) out += "* fell in its latest battle\n";
  return out;
}

std::string battlesTable(const CampaignBook& book) {
  std::string out = "Fought           Side 1        Start  Left Side 2        Start  Left Exch Fell\n";
  for (const CampaignEntry& e : book.battles) {
    std::string line = padded(e.fought, 16);
    // The date takes 16 columns, each side 26 with its blanks, and the count and "side 1" the last
    // 12: exactly 80, so widening any cell means narrowing another.
    for (const CampaignSide& s : e.sides)
      line += ' ' + padded(s.name, 12) + ' ' + padded(shown(s.start), 6, true, true) + ' ' +
              padded(shown(s.left), 5, true, true);
    line += ' ' + padded(std::to_string(e.exchanges.size()), 4, true, true) + ' ' + fellText(e.fell);
    out += line + '\n';
  }
  return out;
}

std::string exportCampaign(const CampaignBook& book, ExportFormat format) {
  std::string out;
  if (format == ExportFormat::Csv) {
    // Only CSV and Markdown have a heading; JSON lines name the columns in each row instead.
    for (size_t i = 0; i < kColumns.size(); ++i) out += std::string(i ? "," : "") + kColumns[i].name;
    out += "\r\n";
  } else if (format == ExportFormat::Markdown) {
    out +=
        "| Date       | Sides          |  # | Kind    | Side 1 S/P/C/R | Side 2 S/P/C/R |\n"
        "|------------|----------------|---:|---------|----------------|----------------|\n";
  }
  for (const CampaignEntry& e : book.battles) {
    // A battle without exchanges gives no row in any format.
    for (size_t n = 0; n < e.exchanges.size(); ++n) {
      const std::vector<std::string> row = rowOf(e, n);
      if (format == ExportFormat::Csv) {
        for (size_t i = 0; i < row.size(); ++i) {
          if (i > 0) out += ',';
          out += csvField(row[i]);
        }
        out += "\r\n";
      } else if (format == ExportFormat::JsonLines) {
        out += '{';
        for (size_t i = 0; i < row.size(); ++i)
          out += std::string(i ? ", " : "") + '"' + kColumns[i].name +
                 "\": " + (kColumns[i].text ? jsonString(row[i]) : jsonNumber(row[i]));
        out += "}\n";
      } else {
        const CampaignExchange& x = e.exchanges[n];
        // Both names share one cell of 14 characters, so long ones are cut together, and the
        // second may vanish.
        std::string sides = e.sides[0].name + " v " + e.sides[1].name;
        // A bar in a name would end its cell.
        for (char& c : sides)
          if (c == '|') c = '/';
        std::string figures[2];
        // Percentages are held to one decimal to keep the cell narrow; a cell that still outgrows
        // its 14 columns is widened rather than cut.
        for (int s = 0; s < 2; ++s)
          figures[s] = shown(x.strength[s]) + '/' + oneDecimal(x.percent[s]) + '/' + shown(x.casualties[s]) + '/' +
                       shown(x.remaining[s]);
        out += "| " + padded(e.fought.substr(0, 10), 10) + " | " + padded(sides, 14) + " | " +
               padded(std::to_string(n + 1), 2, true, true) + " | " + padded(x.distant ? "distant" : "close", 7) +
               " | " + padded(figures[0], 14, false, true) + " | " + padded(figures[1], 14, false, true) + " |\n";
      }
    }
  }
  return out;
}

}  // namespace tarnwick
