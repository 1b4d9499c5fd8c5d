// Armour against the opponent, the four draws of chance and the division
// into final percentages.
#include "battle/armour_and_chance.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "battle/live_exchange.h"
#include "support/test_battle.h"

namespace tarnwick {
namespace {

using testing::TestBattle;

struct ArmourBattle {
  ArmourBattle(const char* code1, const char* code2, float percent1, float percent2) {
    t.setSide(1, 100, code1);
    t.setSide(2, 100, code2);
    t.state.side(1).attackPercent = percent1;
    t.state.side(2).attackPercent = percent2;
  }
  void run() { applyArmourAndChance(t.battle); }
  TestBattle t;
};

TEST(ArmourAndChance, WorkedExample) {
  // Side 1 in mail, side 2 unarmoured. Side 2: 70 - 10 = 60, 60 - 10 + 2.5
  // = 52.5. Side 1: 180 + 10 = 190, 190 - 2.5 + 7.5 = 195. Then / 10.
  ArmourBattle a("CCSM", "WONU", 180, 70);
  a.t.random.queueDraws({0.5f, 0.25f, 0.125f, 0.75f, 0.375f});
  a.run();
  EXPECT_EQ(a.t.state.side(1).attackPercent, 19.5f);
  EXPECT_EQ(a.t.state.side(2).attackPercent, 5.25f);
  // Four draws taken, no more.
  EXPECT_EQ(a.t.random.draw(), 0.375f);
  EXPECT_EQ(a.t.state.armourSide, 3);
  EXPECT_EQ(a.t.state.armourOpponent, 1);
}

struct ArmourCase {
  const char* name;
  const char* code1;
  const char* code2;
  float percent1, percent2;  // with every draw 0: (p + armour) / 10
};

void PrintTo(const ArmourCase& c, std::ostream* os) { *os << c.name; }

const ArmourCase kArmourCases[] = {
    {"bothUnarmoured", "ICSU", "ICSU", 11, 11},
    {"bothPlate", "ICSP", "ICSP", 8, 8},
    {"bothMail", "ICSM", "ICSM", 9, 9},
    // A side's armour changes its opponent's percent, not its own.
    {"mailAgainstPlate", "ICSM", "ICSP", 8, 9},
    {"unarmouredAgainstMail", "ICSU", "ICSM", 9, 11},
    {"plateAgainstUnarmoured", "CCSP", "WCNU", 11, 8},
};

class ArmourCases : public ::testing::TestWithParam<ArmourCase> {};

TEST_P(ArmourCases, OpponentsPercent) {
  const ArmourCase& c = GetParam();
  ArmourBattle a(c.code1, c.code2, 100, 100);
  a.t.random.queueDraws({0, 0, 0, 0});
  a.run();
  EXPECT_EQ(a.t.state.side(1).attackPercent, c.percent1);
  EXPECT_EQ(a.t.state.side(2).attackPercent, c.percent2);
}

INSTANTIATE_TEST_SUITE_P(Letters, ArmourCases, ::testing::ValuesIn(kArmourCases));

struct DrawCase {
  const char* name;
  float r1, r2, r3, r4;
  float percent1, percent2;  // both unarmoured from 100: 110 before chance
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

// Side 2's percent takes the first two draws (a fall of r x 20, then a rise
// of r x 10), side 1's the next two.
const DrawCase kDrawCases[] = {
    {"firstDrawLowersSide2", 0.5f, 0, 0, 0, 11, 10},
    {"secondDrawRaisesSide2", 0, 0.5f, 0, 0, 11, 11.5f},
    {"thirdDrawLowersSide1", 0, 0, 0.5f, 0, 10, 11},
    {"fourthDrawRaisesSide1", 0, 0, 0, 0.5f, 11.5f, 11},
    {"allDraws", 0.25f, 0.75f, 0.875f, 0.125f, (110 - 17.5f + 1.25f) / 10, (110 - 5 + 7.5f) / 10},
};

class DrawOrder : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawOrder, DrawsAreConsumedInOrder) {
  const DrawCase& c = GetParam();
  ArmourBattle a("ICSU", "ICSU", 100, 100);
  a.t.random.queueDraws({c.r1, c.r2, c.r3, c.r4});
  a.run();
  EXPECT_EQ(a.t.state.side(1).attackPercent, c.percent1);
  EXPECT_EQ(a.t.state.side(2).attackPercent, c.percent2);
}

INSTANTIATE_TEST_SUITE_P(Draws, DrawOrder, ::testing::ValuesIn(kDrawCases));

TEST(ArmourAndChance, PercentMayEndBelowZero) {
  // Side 2 at -10, raised to 0 by side 1 being unarmoured, then 0 - 10: -1.
  ArmourBattle a("ICSU", "ICSP", 100, -10);
  a.t.random.queueDraws({0.5f, 0, 0, 0});
  a.run();
  EXPECT_EQ(a.t.state.side(2).attackPercent, -1);
  EXPECT_EQ(a.t.state.side(1).attackPercent, 8);
}

}  // namespace
}  // namespace tarnwick
