// The outlook's screens at 80 and 40 columns: every line of every block is
// on the screen whole, nothing written past the width or into the last
// cell, the keys on the bottom row; the chart gives each value its own bar
// where they fit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "outlook/continuation.h"
#include "outlook/luck.h"
#include "outlook/outlook_screens.h"
#include "terminal/screen.h"

namespace tarnwick {
namespace {

// Each side gets a flat law: losses 0 to values - 1, equally likely, with mean (values - 1) / 2.
// The percentile figures are set by hand, not derived from the points. lawOf(300, 32000) has mean
// 149.5, losses at {1, 150, 299} and remainders at {31999, 31850, 31701}, falling as the losses
// rise.
CasualtyLaw lawOf(int values, float strength) {
  CasualtyLaw law;
  for (int s = 1; s <= 2; ++s) {
    for (int v = 0; v < values; ++v)
      law.sides[s].points.push_back({static_cast<float>(v), strength - static_cast<float>(v), 1.0 / values});
    law.sides[s].mean = (values - 1) / 2.0;
    law.sides[s].casualtiesAt = {1, static_cast<float>(values / 2), static_cast<float>(values - 1)};
    law.sides[s].remainingAt = {strength - 1, strength - values / 2, strength - values + 1};
  }
  law.faultProbability = 0.0004;
  return law;
}

// The third percentile of falling is ahead + 1, the value a continuation gives when the fall lies
// beyond the exchanges it looked at. With ahead = 99 that makes a three-digit 100 in the heading.
ContinuationFigures headingOf(int ahead) {
  ContinuationFigures f;
  f.runsDone = 400000;
  f.runsWanted = 1000000;
  for (int s = 1; s <= 2; ++s) {
    f.sides[s].fallChance = {0.4567, 0.0012};
    f.sides[s].fallAt = {ExchangePercentile{3, 2, 4}, ExchangePercentile{17, 16, 18},
                         ExchangePercentile{ahead + 1, ahead + 1, ahead + 1}};
    f.sides[s].remaining = {12345.6, 1.2};
  }
  f.faultChance = {0.0001, 0.00001};
  return f;
}

// Long figures in every row, and totals at both ends of the percentile scale: 0.0 for side 1 and
// 100.0 for side 2.
BattleLuck luckOf(int exchanges) {
  BattleLuck l;
  for (int i = 0; i < exchanges; ++i) {
    ExchangeLuck e;
    for (int s = 1; s <= 2; ++s) e.sides[s] = {9999, 9876.5, 99.9};
    l.exchanges.push_back(e);
  }
  for (int s = 1; s <= 2; ++s) l.total[s] = {99999, 9999.9, s == 1 ? 0.0 : 100.0};
  return l;
}

// Screen rows count from 1 but the vector from 0, so rows[20] is screen row 21 and rows.back() is
// row kTextRows, where the keys belong.
std::vector<std::string> rowsOf(const Screen& screen) {
  std::vector<std::string> rows;
  for (int r = 1; r <= Screen::kTextRows; ++r) rows.push_back(screen.rowText(r));
  return rows;
}

// A line counts as shown only if one row holds all of it, so a wrapped or cut line fails. It may
// start at any column, which lets blocks stand side by side. An empty line matches any row.
bool shown(const std::vector<std::string>& rows, const std::string& line) {
  for (const std::string& r : rows)
    if (r.find(line) != std::string::npos) return true;
  return false;
}

TEST(OutlookScreens, EveryBlockFitsWholeAtEitherWidth) {
  for (int width : {80, 40}) {
    for (bool luck : {false, true}) {
      // The cast gives both list elements the type const char*; a bare nullptr beside a string
      // literal would leave the loop's list without a single type.
      for (const char* asking : {static_cast<const char*>(nullptr),
                                 "Is attack U)p to effective range, or B)etween effective and maximum?"}) {
        SCOPED_TRACE(std::to_string(width) + " columns" + (luck ? ", luck" : "") + (asking ? ", asking" : ""));
        OutlookSettings v;
        v.ahead = 99;
        v.runs = 1000000;
        v.luck = luck;
        v.next = ExchangeKind::Distant;
        const CasualtyLaw law = lawOf(300, 32000);
        const ContinuationFigures heading = headingOf(v.ahead);
        // Forty exchanges are more than the screen has rows, so they cannot each have a row in one
        // column.
        const BattleLuck battleLuck = luckOf(40);
        Screen screen(width);
        drawOutlook(screen, OutlookFrame{&v, &law, &heading, &battleLuck, asking});
        const std::vector<std::string> rows = rowsOf(screen);
        EXPECT_EQ(rows.back(), keysLine(width));
        EXPECT_EQ(screen.rowText(Screen::kRows), "") << "row 25 is never written";
        // The expected lines come from the block functions themselves. The height and width passed
        // here must match what drawOutlook uses, or the two sets of lines will differ.
        std::vector<std::string> lines = luck ? luckBlock(battleLuck, Screen::kTextRows - 3, width - 1)
                                              : nextExchangeBlock(v, law);
        if (!luck) {
          std::vector<std::string> h = headingBlock(v, &heading);
          lines.insert(lines.end(), h.begin(), h.end());
        }
        for (const std::string& line : lines) {
          EXPECT_LE(line.size(), 39u) << line;
          // A question takes rows from the bottom and may cover block lines, so with one on screen
          // only their length is checked.
          if (!asking) {
            EXPECT_TRUE(shown(rows, line)) << "cut off: " << line;
          }
        }
        // The question has 68 characters and must wrap at 40 columns. Breaking before "B)etween"
        // leaves 36 and 31 characters, so each piece looked for stays unbroken on its own row.
        if (asking) {
          EXPECT_TRUE(shown(rows, "Is attack U)p")) << rows[20];
          EXPECT_TRUE(shown(rows, "B)etween effective and maximum?")) << rows[21];
        }
      }
    }
  }
  for (const char* key : {"D", "C", "T", "A", "M", "+", "-", "S", "R", "H", "L", "Esc"}) {
    EXPECT_NE(keysLine(80).find(key), std::string::npos) << key;
    EXPECT_NE(keysLine(40).find(key), std::string::npos) << key;
  }
}

// Real figures at the sizes the program accepts, from one man to 1E36 a
// side, shooting (where one side's losses are certain and the exchange may
// overflow) and in melee: every line of every block fits its column and is
// on the screen whole, at either width.
TEST(OutlookScreens, RealFiguresFitAtEverySize) {
  for (float size : {1.0f, 7.0f, 1e6f, 1e36f, 5e36f}) {
    for (ExchangeKind kind : {ExchangeKind::Distant, ExchangeKind::Close}) {
      BattleState state;
      state.side(1).strength = size;
      state.side(1).unitCode = "ICSM";
      state.side(2).strength = size == 5e36f ? 1000 : size;
      state.side(2).unitCode = "CCNU";
      OutlookSettings v;
      v.start = state;
      v.next = v.later = kind;
      v.distant = {1, Range::Effective, YesNo::Yes};
      v.close = {SideAnswer::Side1, SideAnswer::Both, SideAnswer::Neither, SideAnswer::Side2};
      // Law, continuation and luck all start from the same state and the same next answers, so the
      // panes describe one battle.
      const CasualtyLaw law = exactNextExchange(state, v.nextAnswers());
      ContinuationInputs in;
      in.start = state;
      in.next = v.nextAnswers();
      in.later = v.laterAnswers();
      in.runs = 3000;
      Continuation runs(in);
      runs.step(in.runs);
      const ContinuationFigures heading = runs.figures();
      Draws draws;
      draws.r = {0.3f, 0.6f, 0.2f, 0.9f};
      // Twelve copies of one exchange, each from the same starting state rather than from what the
      // one before left.
      const BattleLuck luck = luckSoFar(std::vector<FoughtExchange>(
          12, FoughtExchange{state, v.nextAnswers(), resolveExchange(state, v.nextAnswers(), draws)}));
      for (int width : {80, 40}) {
        for (bool luckPane : {false, true}) {
          SCOPED_TRACE(std::to_string(size) + (kind == ExchangeKind::Distant ? " distant " : " close ") +
                       std::to_string(width) + (luckPane ? " luck" : ""));
          v.luck = luckPane;
          Screen screen(width);
          drawOutlook(screen, OutlookFrame{&v, &law, &heading, &luck, nullptr});
          const std::vector<std::string> rows = rowsOf(screen);
          std::vector<std::string> lines;
          if (luckPane) {
            lines = luckBlock(luck, Screen::kTextRows - 3, width - 1);
          } else {
            lines = nextExchangeBlock(v, law);
            const std::vector<std::string> h = headingBlock(v, &heading);
            lines.insert(lines.end(), h.begin(), h.end());
            lines.push_back(chartTitle(v));
          }
          for (const std::string& line : lines) {
            // The luck block may use the full width less the last cell. The other blocks keep to
            // 39 even at 80 columns.
            EXPECT_LE(static_cast<int>(line.size()), luckPane ? width - 1 : 39) << line;
            EXPECT_TRUE(shown(rows, line)) << "cut off or overwritten: " << line;
          }
          if (std::getenv("TARNWICK_SHOW_SCREENS"))
            for (const std::string& r : rows) std::printf("|%s\n", r.c_str());
        }
      }
    }
  }
}

TEST(OutlookScreens, TheChartGivesEveryValueItsOwnBarWhereTheyFit) {
  OutlookSettings v;
  const CasualtyLaw law = lawOf(20, 100);
  std::vector<std::string> bars = chartBars(v, law, 20);
  ASSERT_EQ(bars.size(), 20u);
  // Label and bar together fill 39 cells: 10 for the label, 29 for the longest bar. All values
  // here have 1/20, so the first bar is already a longest one.
  EXPECT_EQ(bars[0], " 0   5.0% " + std::string(29, '#'));
  EXPECT_EQ(bars[19].substr(0, 10), "19   5.0% ");
  // Two remainders of one value make one bar.
  CasualtyLaw twice = law;
  // Bars go by losses, not by what remains: 3 gets 0.25 + 0.25. Grouping by remainder would give
  // 25% for 97 and 75% for 96.
  twice.sides[1].points = {{3, 97, 0.25}, {3, 96, 0.25}, {4, 96, 0.5}};
  bars = chartBars(v, twice, 20);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].substr(0, 9), "3  50.0% ");
  // Too many to fit: neighbours share a bar, and the chances add up.
  bars = chartBars(v, law, 7);
  // Twenty values in seven rows go three to a bar: six bars cover 0 to 17 at 15% each, and the
  // last holds 18 and 19 at 10%.
  ASSERT_EQ(bars.size(), 7u);
  EXPECT_EQ(bars[0].substr(0, 11), "  0-2  15.0");
  EXPECT_EQ(bars[6].substr(0, 11), "18-19  10.0");
}

// At 40 columns a question asked again takes rows from the bottom; the chart
// keeps its own, so that ten values keep ten bars, and the keys' meanings
// fit either width whole.
TEST(OutlookScreens, AQuestionAskedAgainLeavesTheChartWhole) {
  OutlookSettings v;
  const CasualtyLaw law = lawOf(10, 100);
  const ContinuationFigures heading = headingOf(v.ahead);
  for (int width : {80, 40}) {
    SCOPED_TRACE(width);
    Screen screen(width);
    drawOutlook(screen, OutlookFrame{&v, &law, &heading, nullptr, "Pike or long Spear ->"});
    const std::vector<std::string> rows = rowsOf(screen);
    // With fewer than ten rows, neighbouring values would share bars and these texts would not be
    // found.
    for (const std::string& bar : chartBars(v, law, 10)) EXPECT_TRUE(shown(rows, bar)) << bar;
    EXPECT_TRUE(shown(rows, "Pike or long Spear ->"));
    v.help = true;
    // The same screen is drawn again, so the rows must be read afresh below; the earlier copy
    // still holds the question.
    drawOutlook(screen, OutlookFrame{&v, &law, &heading, nullptr, nullptr});
    for (const std::string& line : keysHelp()) {
      EXPECT_LE(line.size(), 39u) << line;
      EXPECT_TRUE(shown(rowsOf(screen), line)) << line;
    }
    // The settings are shared by both widths, so help must be off again before the next chart is
    // checked.
    v.help = false;
  }
}

// The argument is a fraction of one, not a percentage: 0.12345 is 12.345 and shows as 12.3%, while
// 0.00049 is 0.049 and rounds down to 0.0%.
TEST(OutlookScreens, PercentagesHaveOneDecimal) {
  EXPECT_EQ(percentText(0.0), "0.0%");
  EXPECT_EQ(percentText(0.12345), "12.3%");
  EXPECT_EQ(percentText(1.0), "100.0%");
  EXPECT_EQ(percentText(0.00049), "0.0%");
}

}  // namespace
}  // namespace tarnwick
