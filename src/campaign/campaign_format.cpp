/*
 * Turns a battle into the lines of a campaign file, and gives the conversions of names and figures
 * that writing and reading share. Fields are parted by single blanks and a line ends at its
 * newline, so names are escaped before they go in. Figures are written so that parsing them gives
 * the same float back.
 */
#include "campaign/campaign_format.h"

#include <charconv>
#include <cmath>

namespace tarnwick::campaign {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The name goes last because it may hold blanks: the reader takes the seventh field as the rest of
// the line.
std::string sideLine(const std::string& id, int s, const CampaignSide& side) {
  return "side " + id + ' ' + std::to_string(s) + ' ' + side.code + ' ' + realText(side.start) + ' ' +
         realText(side.left) + ' ' + escapeName(side.name) + '\n';
}

}  // namespace

std::string headerLine() { return std::string(kMagic) + ' ' + std::to_string(kVersion) + '\n'; }

std::string escapeName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool edgeBlank = c == ' ' && (i == 0 || i + 1 == name.size());
    // The percent sign is escaped too, or a name holding "%41" would come back as "A". The name "
    // A%" becomes "%20A%25".
    if (c < 32 || c == 127 || c == '%' || edgeBlank) {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> unescapeName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: "%4" at the end fails the whole name.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string realText(float value) {
  char buffer[32];
  // Without a format or precision, to_chars gives the shortest text that reads back as the same
  // float.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string plainText(float value) {
  char buffer[64];  // the widest, FLT_MAX, has 39 digits
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return realText(value);
  return std::string(buffer, end);
}

std::optional<float> parseReal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12x" fails; from_chars also accepts "inf" and "nan", which
  // isfinite turns away.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::vector<std::string> entryLines(const CampaignEntry& e) {
  std::vector<std::string> lines;
  lines.reserve(e.exchanges.size() + 4);
  lines.push_back("battle " + e.id + ' ' + e.fought + ' ' + e.seed + ' ' + std::to_string(e.exchanges.size()) + '\n');
  lines.push_back(sideLine(e.id, 1, e.sides[0]));
  lines.push_back(sideLine(e.id, 2, e.sides[1]));
  for (size_t n = 0; n < e.exchanges.size(); ++n) {
    const CampaignExchange& x = e.exchanges[n];
    std::string line = "exchange " + e.id + ' ' + std::to_string(n + 1) + (x.distant ? " open" : " close");
    for (int s = 0; s < 2; ++s)
      for (float v : {x.strength[s], x.percent[s], x.casualties[s], x.remaining[s]}) line += ' ' + realText(v);
    lines.push_back(line + '\n');
  }
  // The end line comes last: a battle whose writing broke off before it does not stand when read.
  lines.push_back("end " + e.id + ' ' + std::to_string(e.fell) + '\n');
  return lines;
}

std::string withdrawalLine(const std::string& id) { return "withdrawn " + id + '\n'; }

std::optional<std::string_view> lineId(std::string_view line) {
  const size_t first = line.find(' ');
  if (first == std::string_view::npos || line.substr(0, first) == kMagic) return std::nullopt;
  // A withdrawn line has nothing after its id, so the newline can end it as well.
  const size_t second = line.find_first_of(" \n", first + 1);
  return line.substr(first + 1, (second == std::string_view::npos ? line.size() : second) - first - 1);
}

}  // namespace tarnwick::campaign
