// Column widths, troops engaged and base percents of a sub-melee, and the
// working figures it shows.
#include "battle/frontage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "battle/live_exchange.h"
#include "support/test_battle.h"
#include "system/fault.h"

namespace tarnwick {
namespace {

using testing::TestBattle;

// A close exchange as the driver starts it.
struct FrontageTest : ::testing::Test {
  void setSides(std::string code1, float strength1, std::string code2, float strength2) {
    t.setSide(1, strength1, std::move(code1));
    t.setSide(2, strength2, std::move(code2));
    t.startExchange(100);
  }
  TestBattle t;
};

struct FrontageCase {
  const char* name;
  const char* code1;
  float strength1;
  const char* code2;
  float strength2;
  float base1, base2, column1, column2;
  float fighting1, fighting2, percent1, percent2;
};

void PrintTo(const FrontageCase& c, std::ostream* os) { *os << c.name; }

// Expected figures worked out with the formulas in single precision.
const FrontageCase kFrontageCases[] = {
    // 200 open cavalry (column 600) against 100 close infantry (column 150).
    {"side1Wider", "COSM", 200, "ICSM", 100, 30, 15, 600, 150, 50, 100, 50, 100},
    // 60 close infantry (90) against 40 wagons (160): 90 x 40 / 160 = 22.5.
    {"side2Wider", "ICSM", 60, "WCNU", 40, 15, 40, 90, 160, 60, 22.5f, 100, 37.5f},
    // Columns of 60 and 60: side 2 counts as the wider; 20 x 100 / 30.
    {"equalColumns", "CCSM", 30, "IOSM", 20, 20, 30, 60, 60, 30, 20, 100, 2000.0f / 30.0f},
    // Same formation: the larger side engages as many as the smaller has.
    {"sameFormation", "CCSM", 100, "CCNU", 50, 20, 20, 200, 100, 50, 50, 100, 100},
    {"sameFormationSide2Larger", "IONU", 40, "IOSP", 90, 30, 30, 120, 270, 40, 40, 100, 100},
    // Wagons take 40 whatever their order letter.
    {"wagonsOpenOrder", "WOSM", 10, "IONU", 10, 40, 30, 40, 30, 7.5f, 10, 75, 100},
    {"wagonsCloseOrder", "WCSM", 10, "IONU", 10, 40, 30, 40, 30, 7.5f, 10, 75, 100},
    // The wider side's figures are narrower: base percent above 100.
    {"percentAbove100", "ICSM", 300, "WCNU", 10, 15, 40, 450, 40, (40.0f * 300.0f) / 450.0f, 10,
     ((40.0f * 300.0f) / 450.0f * 100.0f) / 10.0f, 100},
    {"percentAbove100Side2", "WONU", 10, "ICSM", 300, 40, 15, 40, 450, 10, (40.0f * 300.0f) / 450.0f, 100,
     ((40.0f * 300.0f) / 450.0f * 100.0f) / 10.0f},
    // A side of strength 0 engages nobody and its opponent's base percent is 0.
    {"side1Empty", "CCSM", 0, "ICSM", 100, 20, 15, 0, 150, 0, 0, 100, 0},
    {"side2Empty", "CCSM", 100, "ICSM", 0, 20, 15, 200, 0, 0, 0, 0, 100},
    {"bothEmpty", "CCSM", 0, "ICSM", 0, 20, 15, 0, 0, 0, 0, 100, 0},
};

class FrontageCases : public FrontageTest, public ::testing::WithParamInterface<FrontageCase> {};

TEST_P(FrontageCases, ColumnsFightingAndBasePercents) {
  const FrontageCase& c = GetParam();
  setSides(c.code1, c.strength1, c.code2, c.strength2);
  computeFrontage(t.battle);
  const SideWork& s1 = t.state.side(1);
  const SideWork& s2 = t.state.side(2);
  EXPECT_EQ(s1.baseSize, c.base1);
  EXPECT_EQ(s2.baseSize, c.base2);
  EXPECT_EQ(s1.columnSize, c.column1);
  EXPECT_EQ(s2.columnSize, c.column2);
  EXPECT_EQ(s1.fighting, c.fighting1);
  EXPECT_EQ(s2.fighting, c.fighting2);
  EXPECT_EQ(s1.attackPercent, c.percent1);
  EXPECT_EQ(s2.attackPercent, c.percent2);
}

INSTANTIATE_TEST_SUITE_P(Formations, FrontageCases, ::testing::ValuesIn(kFrontageCases));

TEST_F(FrontageTest, RoundedValuesAreThoseOfTheStatedOrder) {
  // 300 against 10 wagons: 26.67 troops at 266.67 (to two decimals).
  setSides("ICSM", 300, "WCNU", 10);
  computeFrontage(t.battle);
  EXPECT_NEAR(t.state.side(1).fighting, 26.67f, 0.005f);
  EXPECT_NEAR(t.state.side(1).attackPercent, 266.67f, 0.005f);
}

TEST_F(FrontageTest, WorkingScreenOfTheFirstWorkedExample) {
  setSides("COSM", 200, "ICSM", 100);
  computeFrontage(t.battle);
  const std::vector<std::string> expected = {
      "Close combat simulation, sub-melee 1 .",
      "",
      "",
      "Unit 1 .",
      "Base size 30 , column size 600 .",
      "Unit 2 .",
      "Base size 15 , column size 150 .",
      "",
      "Unit 1 .",
      "Total 200 .",
      "Fighting 50 .",
      "Base percent 50",
      "",
      "Unit 2 .",
      "Total 100 .",
      "Fighting 100 .",
      "Base percent 100",
      "",
  };
  const auto rows = t.rows();
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i + 1;
  // The last line was ended: the next output starts on row 18.
  EXPECT_EQ(t.console.screen().row(), 18);
  EXPECT_EQ(t.console.screen().column(), 1);
}

TEST_F(FrontageTest, FightingIsShownUnrounded) {
  setSides("ICSM", 60, "WCNU", 40);
  computeFrontage(t.battle);
  EXPECT_EQ(t.row(16), "Fighting 22.5 .");
  EXPECT_EQ(t.row(17), "Base percent 37.5");
}

TEST_F(FrontageTest, CountsTheSubMeleeAndMarksTheExchangeClose) {
  setSides("CCSM", 30, "IOSM", 20);
  t.state.distantExchange = true;
  computeFrontage(t.battle);
  EXPECT_EQ(t.state.subMeleeCount, 1);
  EXPECT_TRUE(t.state.closeExchange);
  EXPECT_FALSE(t.state.distantExchange);

  t.console.clearScreen();
  computeFrontage(t.battle);
  EXPECT_EQ(t.state.subMeleeCount, 2);
  EXPECT_EQ(t.row(1), "Close combat simulation, sub-melee 2 .");
}

TEST_F(FrontageTest, EmptySideRaisesNoFault) {
  setSides("CCSM", 0, "ICSM", 100);
  EXPECT_NO_THROW(computeFrontage(t.battle));
  EXPECT_EQ(t.row(16), "Fighting 0 .");
  EXPECT_EQ(t.row(17), "Base percent 0");
}

TEST_F(FrontageTest, OverflowStillEndsTheProgram) {
  // 40 x 1E+37 is beyond the range of a real.
  setSides("WCSM", 1e37f, "ICSM", 100);
  try {
    computeFrontage(t.battle);
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.kind(), FaultKind::Overflow);
  }
}

}  // namespace
}  // namespace tarnwick
