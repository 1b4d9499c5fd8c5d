// The screen model and the console's output rules: wrap, scroll, placement,
// tabs and the cursor range.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/test_battle.h"
#include "system/fault.h"

namespace tarnwick {
namespace {

using testing::TestBattle;

TEST(Screen, WrapsAfterLastColumnAndLineOf80LeavesEmptyRow) {
  TestBattle t;
  t.console.writeLine(std::string(80, 'x'));
  t.console.writeLine("next");
  EXPECT_EQ(t.row(1), std::string(80, 'x'));
  EXPECT_EQ(t.row(2), "");
  EXPECT_EQ(t.row(3), "next");
}

TEST(Screen, WritingOnRow24ScrollsRows1To24AndNeverRow25) {
  TestBattle t;
  for (int i = 1; i <= 24; ++i) t.console.writeLine("line" + std::to_string(i));
  // The 24th line end scrolled once: line1 is gone, row 24 is blank.
  EXPECT_EQ(t.row(1), "line2");
  EXPECT_EQ(t.row(23), "line24");
  EXPECT_EQ(t.row(24), "");
  EXPECT_EQ(t.row(25), "");
  EXPECT_EQ(t.console.screen().row(), 24);
  t.console.writeText("last");
  EXPECT_EQ(t.row(24), "last");
  EXPECT_EQ(t.row(25), "");
}

TEST(Screen, ClearBlanksEverythingAndHomesCursor) {
  TestBattle t;
  t.console.writeLine("text");
  t.console.moveCursor(25, 80);
  t.console.clearScreen();
  EXPECT_EQ(t.row(1), "");
  EXPECT_EQ(t.console.screen().row(), 1);
  EXPECT_EQ(t.console.screen().column(), 1);
}

// A copy of an earlier screen put back (an answer taken back) is a change:
// its version is never one the terminal may have drawn already.
TEST(Screen, AnEarlierScreenRestoredIsANewVersion) {
  Screen screen;
  screen.put('a');
  const Screen earlier = screen;
  for (char c : std::string("bcdef")) screen.put(c);
  const uint64_t drawn = screen.version();
  screen.restoreFrom(earlier);
  EXPECT_GT(screen.version(), drawn);
  EXPECT_EQ(screen.rowText(1), "a");
  EXPECT_EQ(screen.column(), 2);
  // The keys after it replayed again reach no version seen before either.
  for (char c : std::string("bcdef")) screen.put(c);
  EXPECT_GT(screen.version(), drawn);
}

TEST(Screen, CursorOffTheScreenIsIllegalFunctionCall) {
  TestBattle t;
  for (auto [r, c] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
    try {
      t.console.moveCursor(r, c);
      ADD_FAILURE() << r << "," << c << " accepted";
    } catch (const Fault& f) {
      EXPECT_EQ(f.kind(), FaultKind::IllegalFunctionCall);
    }
  }
  TestBattle narrow(40);
  EXPECT_THROW(narrow.console.moveCursor(1, 41), Fault);
  EXPECT_NO_THROW(narrow.console.moveCursor(25, 40));
}

struct PlacementCase {
  int used;  // columns already used
  float value;
  int expectRow;  // where the number's sign position lands
  int expectColumn;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.used << " used, " << c.value; }

class NumberPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(NumberPlacement, ItemThatDoesNotFitStartsANewLine) {
  const auto& p = GetParam();
  TestBattle t;
  t.console.writeRaw(std::string(p.used, '.'));
  t.console.writeNumber(p.value);
  const Screen& s = t.console.screen();
  std::string text = " " + std::to_string(static_cast<int>(p.value)) + " ";
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(s.at(p.expectRow, p.expectColumn + i), text[i]);
}

INSTANTIATE_TEST_SUITE_P(Edges, NumberPlacement,
                         ::testing::Values(
                             // 3 digits + sign + blank = 5 > 80 - 77: new line.
                             PlacementCase{77, 123, 2, 1},
                             // Exactly fits: 5 = 80 - 75.
                             PlacementCase{75, 123, 1, 76},
                             // At column 1 an item never ends a line first.
                             PlacementCase{0, 123, 1, 1}));

TEST(Placement, TextLongerThanALineContinuesOnNextRow) {
  TestBattle t;
  t.console.writeText("ab");
  t.console.writeText(std::string(90, 'y'));
  EXPECT_EQ(t.row(1), "ab");
  EXPECT_EQ(t.row(2), std::string(80, 'y'));
  EXPECT_EQ(t.row(3), std::string(10, 'y'));
}

// A 40-column screen breaks a text wider than itself at its last blank that
// fits; a word wider than the screen, and any text on the 80-column screen,
// still wrap at the edge.
TEST(Placement, NarrowScreenBreaksALongTextBetweenWords) {
  struct Case {
    int width;
    std::string text;
    std::vector<std::string> rows;
  };
  const std::string endQuestion = "Strike [E] to end, any other to continue.";
  const std::vector<Case> cases = {
      {40, endQuestion, {"Strike [E] to end, any other to", "continue."}},
      {40, "Enter type [C)avalry, I)nfantry, W)agons]", {"Enter type [C)avalry, I)nfantry,", "W)agons]"}},
      {40, std::string(39, 'a') + " b", {std::string(39, 'a'), "b"}},
      {40, std::string(40, 'a') + " b", {std::string(40, 'a'), "b"}},
      {40, std::string(45, 'w'), {std::string(40, 'w'), std::string(5, 'w')}},
      {40, std::string(40, 'c'), {std::string(40, 'c'), ""}},
      {40, "a " + std::string(80, 'z') + " end", {"a", std::string(40, 'z'), std::string(40, 'z'), " end"}},
      {80, endQuestion + " " + endQuestion, {(endQuestion + " " + endQuestion).substr(0, 80), "ue."}},
  };
  for (const Case& c : cases) {
    TestBattle t(c.width);
    t.console.writeLine(c.text);
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(t.row(static_cast<int>(r) + 1), c.rows[r]) << c.text;
  }
}

TEST(Placement, EmptyTextWritesNothingEvenAtLineEnd) {
  TestBattle t;
  t.console.writeRaw(std::string(79, '.'));
  t.console.writeText("");
  EXPECT_EQ(t.console.screen().row(), 1);
  EXPECT_EQ(t.console.screen().column(), 80);
}

TEST(Placement, NameSideOneReadsWithBlanksAroundTheDigit) {
  TestBattle t;
  t.console.writeText("Name side");
  t.console.writeNumber(1);
  t.console.writeText("              ->");
  EXPECT_EQ(t.row(1), "Name side 1               ->");
  EXPECT_EQ(t.row(1).size(), 28u);
}

struct TabCase {
  int width;
  int used;
  int target;
  int expectRow;
  int expectColumn;
};

void PrintTo(const TabCase& c, std::ostream* os) {
  *os << c.width << " wide, " << c.used << " used, tab to " << c.target;
}

class TabRule : public ::testing::TestWithParam<TabCase> {};

TEST_P(TabRule, ReachesTargetColumnOrEndsLineFirst) {
  const auto& p = GetParam();
  TestBattle t(p.width);
  t.console.writeRaw(std::string(p.used, '.'));
  t.console.tabTo(p.target);
  EXPECT_EQ(t.console.screen().row(), p.expectRow);
  EXPECT_EQ(t.console.screen().column(), p.expectColumn);
  if (p.expectRow == 2) {
    EXPECT_EQ(t.row(1), std::string(p.used, '.'));
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, TabRule,
                         ::testing::Values(TabCase{80, 45, 40, 2, 40},  // past it: new line, 39 blanks
                                           TabCase{80, 39, 40, 1, 40},  // exactly there: nothing written
                                           TabCase{80, 10, 40, 1, 40}, TabCase{80, 0, 0, 1, 1},  // n <= 0 counts as 1
                                           TabCase{80, 5, 85, 2, 5},     // 85 is column 5; 5 used > 4
                                           TabCase{40, 10, 40, 1, 40},   // 40-column screen
                                           TabCase{40, 10, 45, 2, 5}));  // wraps modulo 40

}  // namespace
}  // namespace tarnwick
