/*
 * Turns the outlook's settings and figures into lines of text and paints them on a screen 40 or 80
 * columns wide. The blocks are built as lists of strings that know nothing of their place;
 * drawOutlook() chooses which to show and where, and put() and putBlock() cut what runs past the
 * right edge or the last row allowed. Rows are shared out from both ends: the keys take the last
 * row, a question being asked again those just above it, and the blocks and then the chart fill
 * what is left from the top. Nothing is kept here between calls.
 */
#include "outlook/outlook_screens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "numbers/number_format.h"
#include "terminal/screen.h"

namespace tarnwick {

namespace {

// The second column starts at 42, so 39 cells end exactly at 80 and leave columns 40 and 41 blank
// between the blocks.
constexpr int kBlockWidth = 39;  // a block fits half of 80 columns, or all of 40

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  // snprintf cuts the text at 127 characters, so patterns stay short and longer pieces are joined
  // on outside.
  char text[128];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Text of blanks alone has to leave here: substr() throws when its start is npos.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A strength or a count of men in the program's own number format: every
// digit up to seven, the exponent form beyond.
std::string strengthText(double value) {
  if (std::isnan(value)) return "?";
  // Narrowing to float leaves about seven significant digits. The trim lets callers measure and
  // pad the text by its real width.
  return trimmed(numberText(static_cast<float>(value)));
}

// A mean: `decimals` decimals while it has room, the program's form beyond.
std::string meanText(double value, int decimals = 1) {
  if (std::isnan(value)) return "?";
  // From 1,000,000 on `decimals` has no effect: asking for more of them gives the same text again.
  if (std::fabs(value) < 1e6) return format("%.*f", decimals, value);
  return strengthText(value);
}

// "45.7 [45.4,46.0]": a figure and its 95% interval, with the fewest
// decimals (1 to 3) that keep the interval's ends apart.
template <typename Text>
std::string withInterval(const Estimate& e, Text text) {
  // Ends of 45.71 and 45.74 both read 45.7 at one decimal, so a second is tried and gives
  // [45.71,45.74]. Equal ends stop at once, as no decimals would part them; the stop at 3 also
  // ends the loop for text that ignores `decimals`.
  for (int decimals = 1;; ++decimals) {
    const std::string low = text(e.low, decimals), high = text(e.high, decimals);
    if (low != high || e.low == e.high || decimals == 3) return text(e.value, decimals) + " [" + low + "," + high + "]";
  }
}

// "45.7% [45.4,46.0]"
std::string percentWithInterval(const Estimate& e) {
  std::string text = withInterval(e, [](double p, int d) { return format("%.*f", d, 100 * p); });
  // The first blank is the one before the bracket, so the sign lands on the figure itself.
  return text.insert(text.find(' '), "%");
}

// One line where it fits the block, else the head and, indented, the rest.
void addFitted(std::vector<std::string>& out, const std::string& head, const std::string& rest, int indent) {
  // The joining blank counts: the 14 characters of "  at 5/50/95%:" leave 24 for the rest before
  // it moves to a line of its own.
  if (static_cast<int>(head.size() + 1 + rest.size()) <= kBlockWidth) {
    out.push_back(head + " " + rest);
  } else {
    out.push_back(head);
    out.push_back(std::string(static_cast<std::size_t>(indent), ' ') + rest);
  }
}

const char* kindName(ExchangeKind k) { return k == ExchangeKind::Distant ? "distant" : "close"; }

char sideLetter(SideAnswer a) {
  switch (a) {
    case SideAnswer::Side1: return '1';
    case SideAnswer::Side2: return '2';
    case SideAnswer::Both: return 'B';
    // Unanswered shows as N, just as Neither does.
    default: return 'N';
  }
}

std::string answersText(const ExchangeAnswers& a) {
  // Only Beyond and Yes are tested for, so any other value shows as U or N.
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
    // A comma goes in wherever the digits still to copy are a multiple of three: in 1234567 at i =
    // 1 (6 left) and i = 4 (3 left), giving 1,234,567. n must be 0 or more, as a minus sign would
    // count as a digit.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// An exchange of falling; past `ahead`, ">ahead" (not within). Its 95%
// interval in brackets where that is more than one exchange.
std::string exchangeText(const ExchangePercentile& p, int ahead) {
  // With 20 ahead, a percentile at 18 with an interval from 16 to 21 reads "18[16,>20]"; one with
  // all three at 21 reads ">20" alone.
  auto one = [ahead](int at) { return at > ahead ? std::string(">") + std::to_string(ahead) : std::to_string(at); };
  if (p.low == p.high) return one(p.at);
  return one(p.at) + "[" + one(p.low) + "," + one(p.high) + "]";
}

void put(Screen& s, int row, int column, const std::string& text) {
  // The last cell of row 24 is never written: the model would scroll.
  int room = s.width() - column + 1 - (row == Screen::kTextRows ? 1 : 0);
  // Columns count from 1: column 42 of 80 leaves 80 - 42 + 1 = 39 cells, a whole block.
  s.setCursor(row, column);
  for (int i = 0; i < static_cast<int>(text.size()) && i < room; ++i) s.put(text[i]);
}

// Returns the row after the last line written, so blocks can be stacked by passing it on; a result
// greater than lastRow means no row is left.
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
    // An empty line takes any word, so one longer than `width` gets a line to itself, unsplit, and
    // the loop still moves on.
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
    out.push_back(format("Side %d loses  mean ", s) + meanText(side.mean));
    std::array<std::string, 3> lost, left;
    for (std::size_t i = 0; i < 3; ++i) {
      lost[i] = strengthText(side.casualtiesAt[i]);
      left[i] = strengthText(side.remainingAt[i]);
    }
    const std::string atLine = "  at 5/50/95%: " + lost[0] + " " + lost[1] + " " + lost[2];
    const std::string leftLine = "  remaining:  " + left[0] + " " + left[1] + " " + left[2];
    // Both lines change form together, so that lost and left stay paired. The long form takes
    // three rows a side instead of two, which is why the caller goes by the row putBlock()
    // returns.
    if (static_cast<int>(std::max(atLine.size(), leftLine.size())) <= kBlockWidth) {
      out.push_back(atLine);
      out.push_back(leftLine);
    } else {
      // Figures too long for three on a line: a line for each percentile.
      const char* share[] = {"5%", "50%", "95%"};
      for (std::size_t i = 0; i < 3; ++i) out.push_back(format("  %3s  ", share[i]) + lost[i] + ", left " + left[i]);
    }
  }
  // Any kind other than Overflow reads as a division by zero, so a new kind needs its own wording
  // here.
  if (law.faultProbability > 0)
    out.push_back(std::string(law.faultKind == FaultKind::Overflow ? "Overflow " : "Division by zero ") +
                  percentText(law.faultProbability));
  return out;
}

std::vector<std::string> headingBlock(const OutlookSettings& v, const ContinuationFigures* f) {
  std::vector<std::string> out;
  out.push_back(format("HEADING: %d ahead, then %s", v.ahead, kindName(v.later)));
  out.push_back(std::string("Stop at ") + stopText(v.stop));
  // Before the first run is counted the estimates rest on nothing, so the block ends early. A null
  // f is allowed and reads the same.
  if (f == nullptr || f->runsDone == 0) {
    out.push_back("Runs " + thousands(v.runs) + ", starting");
    return out;
  }
  if (f->runsDone < f->runsWanted)
    out.push_back("Runs " + thousands(f->runsDone) + " of " + thousands(f->runsWanted) + " ([]: 95%)");
  else
    out.push_back("Runs " + thousands(f->runsDone) + ", all done ([]: 95%)");
  for (int s = 1; s <= 2; ++s) {
    const SideFigures& side = f->sides[s];
    out.push_back(format("Side %d falls ", s) + percentWithInterval(side.fallChance));
    addFitted(out, "  at 5/50/95%:",
              exchangeText(side.fallAt[0], v.ahead) + " " + exchangeText(side.fallAt[1], v.ahead) + " " +
                  exchangeText(side.fallAt[2], v.ahead),
              3);
    // Every run ended in a fault: no strength left to tell of.
    if (f->faultChance.value >= 1) continue;
    Estimate left = side.remaining;
    // An interval reaching below 0 is shown from 0; the change is made to a copy, not to the
    // caller's figures.
    left.low = std::max(0.0, left.low);
    std::string text = withInterval(left, [](double x, int d) { return meanText(x, d); });
    // The 7 is the length of "  left ", put in front below.
    if (static_cast<int>(text.size()) + 7 > kBlockWidth) {
      // Too long for its interval's ends: the interval as a share of it.
      const double half = left.value > 0 ? 100 * (left.high - left.value) / left.value : 0;
      text = meanText(left.value) + " [+-" + format("%.2g", half) + "%]";
    }
    out.push_back("  left " + text);
  }
  if (f->faultChance.value > 0) out.push_back("Overflow or /0 " + percentWithInterval(f->faultChance));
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
    std::string label = strengthText(bar.from);
    if (bar.to != bar.from) label += "-" + strengthText(bar.to);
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
    // The likeliest bar fills the cells its text leaves, and the others are drawn in proportion to
    // it, not to 100%. With labels 4 wide the text takes 12 of the 39 cells and the top bar 27; a
    // bar half as likely gets 13.5, rounded to 14.
    const int length = top > 0
                           ? static_cast<int>(std::lround((kBlockWidth - static_cast<int>(line.size())) * (b.p / top)))
                           : 0;
    // Very long labels can make the length negative, and cast to size_t that would ask for an
    // enormous string.
    out.push_back(line + std::string(static_cast<std::size_t>(std::max(0, length)), '#'));
  }
  return out;
}

std::vector<std::string> luckBlock(const BattleLuck& luck, int rows, int width) {
  std::vector<std::string> out;
  out.push_back("LUCK SO FAR: dealt, expected, luck");
  out.push_back("luck: 0 worst, 50 (+) even, 100 best");
  // Columns as wide as their longest figure: big forces widen them.
  struct Cell {
    std::string dealt, expected, luck;
  };
  auto cellOf = [](const SideLuck& l) {
    return Cell{strengthText(l.dealt), meanText(l.expected), l.byChance ? format("%.0f", l.percentile) : "-"};
  };
  // The least widths are those of the headings "dealt" and "expect", so small figures still line
  // up under them.
  std::size_t dealtWidth = 5, expectedWidth = 6;
  auto widen = [&](const SideLuck& l) {
    const Cell c = cellOf(l);
    dealtWidth = std::max(dealtWidth, c.dealt.size());
    expectedWidth = std::max(expectedWidth, c.expected.size());
  };
  // Every exchange is measured, even those left out of the table below, so the columns are wide
  // enough whichever rows are shown.
  for (const ExchangeLuck& e : luck.exchanges)
    for (int s = 1; s <= 2; ++s) widen(e.sides[s]);
  for (int s = 1; s <= 2; ++s) widen(luck.total[s]);
  auto pad = [](const std::string& text, std::size_t w) {
    // The min keeps the unsigned subtraction from wrapping round: text wider than w comes back
    // whole.
    return std::string(w - std::min(w, text.size()), ' ') + text;
  };
  auto cell = [&](const SideLuck& l) {
    const Cell c = cellOf(l);
    return pad(c.dealt, dealtWidth) + " " + pad(c.expected, expectedWidth) + " " + pad(c.luck, 4);
  };
  const std::size_t cellWidth = dealtWidth + 1 + expectedWidth + 1 + 4;
  const std::string header = pad("dealt", dealtWidth) + " " + pad("expect", expectedWidth) + " " + pad("luck", 4);
  // Both sides on a line where they fit, else one side's table after the
  // other's.
  const bool sideBySide = static_cast<int>(4 + 2 * cellWidth + 1) <= width;
  const std::vector<std::vector<int>> tables = sideBySide ? std::vector<std::vector<int>>{{1, 2}}
                                                          : std::vector<std::vector<int>>{{1}, {2}};
  // Rows that exchanges cannot use: two titles and two scales, then for each table its names,
  // headings, note of earlier exchanges and total. Of 21 rows, one table leaves 21 - 8 = 13 for
  // exchanges; two leave (21 - 12) / 2 = 4 each.
  const int fixed = 4 + static_cast<int>(tables.size()) * 4;
  const int room = std::max(0, (rows - fixed) / static_cast<int>(tables.size()));
  const std::size_t n = luck.exchanges.size();
  // The latest exchanges are kept: with 20 fought and room for 13, first is 7 and numbers 8 to 20
  // are shown.
  const std::size_t first = n > static_cast<std::size_t>(room) ? n - room : 0;
  for (const std::vector<int>& table : tables) {
    std::string names = "   ", columns = "No.";
    for (int s : table) {
      names += " " + format("Side %d", s) + std::string(cellWidth - 6, ' ');
      columns += " " + header;
    }
    out.push_back(names.substr(0, names.find_last_not_of(' ') + 1));
    out.push_back(columns);
    if (first > 0) out.push_back(format("  (%zu earlier not shown)", first));
    for (std::size_t i = first; i < n; ++i) {
      std::string line = format("%3zu", i + 1);
      for (int s : table) line += " " + cell(luck.exchanges[i].sides[s]);
      out.push_back(line);
    }
    // This takes the row set aside for the note of earlier exchanges, which cannot appear when n
    // is 0.
    if (n == 0) out.push_back("  no exchange fought yet");
    std::string all = "All";
    for (int s : table) all += " " + cell(luck.total[s]);
    out.push_back(all);
  }
  // Where each side's total luck falls, from the worst (0) to the best (100).
  for (int s = 1; s <= 2; ++s) {
    std::string scale = "0|" + std::string(21, '-') + "|100";
    scale[2 + 10] = '+';
    if (luck.total[s].byChance) {
      // The 21 cells stand 5 points apart, after the two characters "0|". A percentile of 73 gives
      // 14.6, rounded to 15, and puts the side's digit at index 17; one of 50 covers the '+'. The
      // clamp keeps the digit between the bars.
      const int at = static_cast<int>(std::lround(std::clamp(luck.total[s].percentile, 0.0, 100.0) / 5.0));
      scale[static_cast<std::size_t>(2 + at)] = static_cast<char>('0' + s);
    }
    out.push_back(format("Side %d ", s) + (luck.total[s].byChance ? scale : "dealt nothing by chance"));
  }
  return out;
}

std::vector<std::string> keysHelp() {
  return {"OUTLOOK KEYS (? again: back)",
          "D  the next exchange distant",
          "C  the next exchange close",
          "T  the kind of the exchanges after it",
          "A  the distant answers, asked again",
          "M  the close answers, asked again",
          "+ -  one exchange more or fewer ahead",
          "> <  ten more or fewer ahead",
          "S  the next stop rule",
          "R  runs: 10,000, 100,000, 1,000,000",
          "H  whose losses the chart shows",
          "L  the luck so far, and back",
          "Esc Enter Ctrl-O  back to the battle",
          "[a,b]  95% interval",
          ">N  not within N exchanges"};
}

std::string keysLine(int width) {
  // This line is 79 characters long, all that put() allows on the last row of an 80-column screen;
  // a longer one would lose its end.
  if (width >= 80) return "D/C next T later A/M answers +-<> ahead S stop R runs H chart L luck ? Esc back";
  return "D C T A M +-<> S R H L ?=keys Esc";
}

void drawOutlook(Screen& screen, const OutlookFrame& f) {
  screen.clear();
  // settings is needed for every page, but law is read only on the page of figures. Help goes
  // before luck, and luck asked for with no figures yet falls back to that page.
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
  if (v.help) {
    putBlock(screen, wide ? 3 : 2, 1, keysHelp(), bottom);
  } else if (v.luck && f.luck != nullptr) {
    putBlock(screen, 3, 1, luckBlock(*f.luck, bottom - 2, width - 1), bottom);
  } else {
    int row;
    if (wide) {
      // Both blocks start at row 3, and the chart goes below the longer one with a blank row
      // between.
      row = std::max(putBlock(screen, 3, 1, nextExchangeBlock(v, *f.law), bottom),
                     putBlock(screen, 3, 42, headingBlock(v, f.heading), bottom));
      ++row;
    } else {
      row = putBlock(screen, 2, 1, nextExchangeBlock(v, *f.law), bottom);
      // While a question is asked again, the chart keeps the heading's rows:
      // its values then stay apart as they were.
      if (asking.empty()) row = putBlock(screen, row, 1, headingBlock(v, f.heading), bottom);
    }
    if (row <= bottom) {
      put(screen, row++, 1, chartTitle(v));
      const int rows = bottom - row + 1;
      const int columns = wide ? 2 : 1;
      std::vector<std::string> bars = chartBars(v, *f.law, rows * columns);
      // Rounded up, so the left column takes the odd bar: 7 bars make 4 and 3, and bar i = 5 lands
      // at 5 % 4 = 1, the second row on the right.
      const int perColumn = static_cast<int>(bars.size() + columns - 1) / columns;
      for (int i = 0; i < static_cast<int>(bars.size()); ++i)
        put(screen, row + i % std::max(1, perColumn), i < perColumn ? 1 : 42, bars[static_cast<std::size_t>(i)]);
    }
  }
  // The question starts at bottom + 1, the first row the blocks and the chart were kept out of, so
  // neither overwrites the other.
  putBlock(screen, last - static_cast<int>(asking.size()) + 1, 1, asking, last);
  put(screen, Screen::kTextRows, 1, keysLine(width));
}

}  // namespace tarnwick
