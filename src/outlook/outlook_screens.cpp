#include "outlook/outlook_screens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "terminal/screen.h"

namespace tarnwick {

namespace {

constexpr int kBlockWidth = 39;  // a block fits half of 80 columns, or all of 40

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

// A strength or a count as the summary shows it: whole, or with one decimal.
std::string figure(double value) {
  if (std::isnan(value)) return "?";
  if (value == std::floor(value) && std::fabs(value) < 1e9) return format("%.0f", value);
  return format("%.1f", value);
}

const char* kindName(ExchangeKind k) { return k == ExchangeKind::Distant ? "distant" : "close"; }

char sideLetter(SideAnswer a) {
  switch (a) {
    case SideAnswer::Side1: return '1';
    case SideAnswer::Side2: return '2';
    case SideAnswer::Both: return 'B';
    default: return 'N';
  }
}

std::string answersText(const ExchangeAnswers& a) {
  if (a.kind == ExchangeKind::Distant)
    return format("Attacker %d, %s, favored weapon %s", a.distant.attacker,
                  a.distant.range == Range::Beyond ? "B" : "U", a.distant.favouredWeapon == YesNo::Yes ? "Y" : "N");
  return format("Spear %c Charge %c General %c Rear %c", sideLetter(a.close.longSpear), sideLetter(a.close.charge),
                sideLetter(a.close.general), sideLetter(a.close.rear));
}

const char* stopText(StopRule s) {
  switch (s) {
    case StopRule::Defeat: return "a side at 0";
    case StopRule::Below75: return "a side below 75%";
    case StopRule::Below50: return "a side below 50%";
    case StopRule::Below25: return "a side below 25%";
  }
  return "";
}

std::string thousands(long long n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string exchangeText(const ExchangePercentile& p, int ahead) {
  auto one = [ahead](int at) { return at > ahead ? std::string(">") + std::to_string(ahead) : std::to_string(at); };
  if (p.low == p.high) return one(p.at);
  return one(p.at) + "[" + one(p.low) + "-" + one(p.high) + "]";
}

void put(Screen& s, int row, int column, const std::string& text) {
  // The last cell of row 24 is never written: the model would scroll.
  int room = s.width() - column + 1 - (row == Screen::kTextRows ? 1 : 0);
  s.setCursor(row, column);
  for (int i = 0; i < static_cast<int>(text.size()) && i < room; ++i) s.put(text[i]);
}

int putBlock(Screen& s, int row, int column, const std::vector<std::string>& lines, int lastRow) {
  for (const std::string& line : lines) {
    if (row > lastRow) break;
    put(s, row++, column, line);
  }
  return row;
}

// Broken at blanks into lines of at most `width`.
std::vector<std::string> wrapped(const std::string& text, int width) {
  std::vector<std::string> out;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      out.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

}  // namespace

std::string percentText(double probability) { return format("%.1f%%", 100.0 * probability); }

std::vector<std::string> nextExchangeBlock(const OutlookSettings& v, const CasualtyLaw& law) {
  std::vector<std::string> out;
  out.push_back(std::string("NEXT EXCHANGE, ") + kindName(v.next) + ", exactly");
  out.push_back(answersText(v.nextAnswers()));
  for (int s = 1; s <= 2; ++s) {
    const SideLaw& side = law.sides[s];
    out.push_back(format("Side %d loses  mean %.1f", s, side.mean));
    out.push_back(format("  at 5/50/95%%: %s %s %s", figure(side.casualtiesAt[0]).c_str(),
                         figure(side.casualtiesAt[1]).c_str(), figure(side.casualtiesAt[2]).c_str()));
    out.push_back(format("  remaining:  %s %s %s", figure(side.remainingAt[0]).c_str(),
                         figure(side.remainingAt[1]).c_str(), figure(side.remainingAt[2]).c_str()));
  }
  if (law.faultProbability > 0)
    out.push_back(std::string(law.faultKind == FaultKind::Overflow ? "Overflow " : "Division by zero ") +
                  percentText(law.faultProbability));
  return out;
}

std::vector<std::string> headingBlock(const OutlookSettings& v, const ContinuationFigures* f) {
  std::vector<std::string> out;
  out.push_back(format("HEADING: %d ahead, then %s", v.ahead, kindName(v.later)));
  if (f == nullptr || f->runsDone == 0) {
    out.push_back(std::string("Stop at ") + stopText(v.stop));
    out.push_back("Runs " + thousands(v.runs) + ", starting");
    return out;
  }
  out.push_back(std::string("Stop at ") + stopText(v.stop));
  if (f->runsDone < f->runsWanted)
    out.push_back("Runs " + thousands(f->runsDone) + " of " + thousands(f->runsWanted) + "...");
  else
    out.push_back("Runs " + thousands(f->runsDone) + ", all done");
  for (int s = 1; s <= 2; ++s) {
    const SideFigures& side = f->sides[s];
    out.push_back(format("Side %d falls %s +-%s", s, percentText(side.fallChance.value).c_str(),
                         percentText(side.fallChance.error).c_str()));
    out.push_back("  at 5/50/95%: " + exchangeText(side.fallAt[0], v.ahead) + " " +
                  exchangeText(side.fallAt[1], v.ahead) + " " + exchangeText(side.fallAt[2], v.ahead));
    out.push_back(format("  left at stop %.1f +-%.1f", side.remaining.value, side.remaining.error));
  }
  if (f->faultChance.value > 0)
    out.push_back("Overflow or /0 " + percentText(f->faultChance.value) + " +-" + percentText(f->faultChance.error));
  return out;
}

std::string chartTitle(const OutlookSettings& v) { return format("Side %d's losses, chance of each", v.chartSide); }

std::vector<std::string> chartBars(const OutlookSettings& v, const CasualtyLaw& law, int room) {
  const SideLaw& side = law.sides[v.chartSide];
  struct Bar {
    std::string label;
    double p;
  };
  std::vector<Bar> bars;
  for (const LawBar& bar : side.bars(room)) {
    std::string label = figure(bar.from);
    if (bar.to != bar.from) label += "-" + figure(bar.to);
    bars.push_back({label, bar.probability});
  }
  double top = 0;
  std::size_t labelWidth = 0;
  for (const Bar& b : bars) {
    top = std::max(top, b.p);
    labelWidth = std::max(labelWidth, b.label.size());
  }
  std::vector<std::string> out;
  for (const Bar& b : bars) {
    std::string line = std::string(labelWidth - b.label.size(), ' ') + b.label + " " +
                       format("%6s", percentText(b.p).c_str()) + " ";
    const int length = top > 0
                           ? static_cast<int>(std::lround((kBlockWidth - static_cast<int>(line.size())) * (b.p / top)))
                           : 0;
    out.push_back(line + std::string(static_cast<std::size_t>(std::max(0, length)), '#'));
  }
  return out;
}

std::vector<std::string> luckBlock(const BattleLuck& luck, int rows) {
  std::vector<std::string> out;
  out.push_back("LUCK SO FAR: dealt / expected / luck");
  out.push_back("    Side 1           Side 2");
  out.push_back(format("%-3s %6s %6s %3s %6s %6s %3s", "No.", "dealt", "expect", "lck", "dealt", "expect", "lck"));
  // Blanks between the fields whatever their length: big forces widen them.
  auto cell = [](const SideLuck& l) {
    const std::string expected = l.expected < 10000 ? format("%.1f", l.expected) : format("%.0f", l.expected);
    return format("%6s %6s %3.0f", figure(l.dealt).c_str(), expected.c_str(), l.percentile);
  };
  const int room = std::max(0, rows - 7);
  const std::size_t n = luck.exchanges.size();
  const std::size_t first = n > static_cast<std::size_t>(room) ? n - room : 0;
  if (first > 0) out.push_back(format("  (%zu earlier not shown)", first));
  for (std::size_t i = first; i < n; ++i)
    out.push_back(format("%3zu ", i + 1) + cell(luck.exchanges[i].sides[1]) + " " + cell(luck.exchanges[i].sides[2]));
  if (n == 0) out.push_back("  no exchange fought yet");
  out.push_back("All " + cell(luck.total[1]) + " " + cell(luck.total[2]));
  // Where each side's total luck falls, from the worst (0) to the best (100).
  for (int s = 1; s <= 2; ++s) {
    std::string scale = "0|" + std::string(21, '-') + "|100";
    scale[2 + 10] = '+';
    const int at = static_cast<int>(std::lround(std::clamp(luck.total[s].percentile, 0.0, 100.0) / 5.0));
    scale[2 + at] = static_cast<char>('0' + s);
    out.push_back(format("Side %d ", s) + scale);
  }
  return out;
}

std::string keysLine(int width) {
  if (width >= 80) return "D/C next T later A/M answers +/- ahead S stop R runs H chart L luck Esc back";
  return "D C T A M + - S R H L Esc";
}

void drawOutlook(Screen& screen, const OutlookFrame& f) {
  screen.clear();
  const OutlookSettings& v = *f.settings;
  const int width = screen.width();
  const bool wide = width >= 80;
  const int last = Screen::kTextRows - 1;  // row 24 holds the keys
  put(screen, 1, 1, wide ? "OUTLOOK -- the battle is not changed by anything here" : "OUTLOOK (changes nothing)");
  std::vector<std::string> asking;
  if (f.asking != nullptr) {
    asking = wrapped(f.asking, width - 1);
    asking.push_back("(Esc keeps the answers)");
  }
  const int bottom = last - static_cast<int>(asking.size());
  if (v.luck && f.luck != nullptr) {
    putBlock(screen, 3, 1, luckBlock(*f.luck, bottom - 2), bottom);
  } else {
    int row;
    if (wide) {
      row = std::max(putBlock(screen, 3, 1, nextExchangeBlock(v, *f.law), bottom),
                     putBlock(screen, 3, 42, headingBlock(v, f.heading), bottom));
      ++row;
    } else {
      row = putBlock(screen, 2, 1, nextExchangeBlock(v, *f.law), bottom);
      row = putBlock(screen, row, 1, headingBlock(v, f.heading), bottom);
    }
    if (row <= bottom) {
      put(screen, row++, 1, chartTitle(v));
      const int rows = bottom - row + 1;
      const int columns = wide ? 2 : 1;
      std::vector<std::string> bars = chartBars(v, *f.law, rows * columns);
      const int perColumn = static_cast<int>(bars.size() + columns - 1) / columns;
      for (int i = 0; i < static_cast<int>(bars.size()); ++i)
        put(screen, row + i % std::max(1, perColumn), i < perColumn ? 1 : 42, bars[static_cast<std::size_t>(i)]);
    }
  }
  putBlock(screen, last - static_cast<int>(asking.size()) + 1, 1, asking, last);
  put(screen, Screen::kTextRows, 1, keysLine(width));
}

}  // namespace tarnwick
