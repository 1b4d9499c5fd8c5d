// The block for two infantry sides, with its charge question that takes
// whatever key comes first.
#include "battle/infantry_versus_infantry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "battle/live_exchange.h"
#include "support/question_block.h"
#include "support/test_battle.h"
#include "terminal/keys.h"

namespace tarnwick {
namespace {

using testing::BlockBattle;
using testing::expectWorkedSteps;
using testing::KeysExhausted;
using testing::TestBattle;
using testing::WorkedStep;

struct InfantryBattle : BlockBattle {
  using BlockBattle::BlockBattle;
  void run() { askInfantryVersusInfantry(t.battle); }
};

// Side 1 open with shields at 100, side 2 open without at 80; first
// sub-melee; the previous exchange cost each side 3. Each prefix runs up to
// the next question.
const WorkedStep kInfantryWorkedSteps[] = {
    {"", 100, 80},      {"B", 110, 90},  // each +30, then each -20
    {"Bn", 140, 120},                    // no charge; both open +30 each; equal losses
    {"Bn1", 150, 110},                   // general side 1 +10; side 1's shield: side 2 -10
    {"Bn12", 150, 130},                  // rear side 2 +20
};

TEST(InfantryVersusInfantry, WorkedExampleStepByStep) {
  expectWorkedSteps(kInfantryWorkedSteps, {"IOSM", "IONU", 100, 80, 1, 3, 3}, askInfantryVersusInfantry);
}

TEST(InfantryVersusInfantry, WorkedExampleInTheSecondSubMelee) {
  // No charge question: 100/80, +15 each then -10 each (105/85), both open
  // -30 each (75/55), equal losses, general side 1 +10 (85), side 1's
  // shield side 2 -10 (45), rear side 2 +10 (55).
  InfantryBattle ib("IOSM", "IONU", 100, 80, 2, 3, 3);
  ib.t.type("B12");
  ib.run();
  EXPECT_EQ(ib.t.state.side(1).attackPercent, 85);
  EXPECT_EQ(ib.t.state.side(2).attackPercent, 55);
  EXPECT_EQ(ib.t.row(1), "Pike or long Spear ->");
  EXPECT_EQ(ib.t.row(2), "General with unit ->");
  EXPECT_EQ(ib.t.row(3), "Attacking rear ->");
  EXPECT_EQ(ib.t.row(4), "");
}

TEST(InfantryVersusInfantry, FirstSubMeleeAsksTheChargeQuestion) {
  InfantryBattle ib("IOSM", "IONU", 100, 80, 1, 3, 3);
  ib.t.type("Bn12");
  ib.run();
  const std::vector<std::string> expected = {"Pike or long Spear ->", "Charge ->", "General with unit ->",
                                             "Attacking rear ->", ""};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(ib.t.row(int(i) + 1), expected[i]);
}

struct BlockCase {
  const char* name;
  float subMelee;
  const char* code1;
  const char* code2;
  float casualties1, casualties2;
  std::vector<std::string> keys;  // spear, [charge in the first], general, rear
  float percent1, percent2;       // from 100 and 100
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

const std::string kCursor = keys::special(keys::kHome);

const BlockCase kInfantryCases[] = {
    {"neutralFirst", 1, "ICNU", "ICNP", 0, 0, {"N", "N", "N", "N"}, 100, 100},
    {"neutralSecond", 2, "ICNU", "ICNP", 4, 4, {"n", "n", "n"}, 100, 100},
    {"spearSide1First", 1, "ICNU", "ICNU", 0, 0, {"1", "N", "N", "N"}, 130, 80},
    {"spearSide2First", 1, "ICNU", "ICNU", 0, 0, {"2", "N", "N", "N"}, 80, 130},
    {"spearBothFirst", 1, "ICNU", "ICNU", 0, 0, {"b", "N", "N", "N"}, 110, 110},
    {"spearSide2Second", 2, "ICNU", "ICNU", 0, 0, {"2", "N", "N"}, 90, 115},
    {"spearBothSecond", 2, "ICNU", "ICNU", 0, 0, {"B", "N", "N"}, 105, 105},
    {"spearSide1Third", 3, "ICNU", "ICNU", 0, 0, {"1", "N", "N"}, 135, 110},
    {"chargeSide1", 1, "ICNU", "ICNU", 0, 0, {"N", "1", "N", "N"}, 100, 90},
    {"chargeSide2", 1, "ICNU", "ICNU", 0, 0, {"N", "2", "N", "N"}, 90, 100},
    {"chargeBoth", 1, "ICNU", "ICNU", 0, 0, {"N", "b", "N", "N"}, 90, 90},
    // Any other key is the answer too, and changes nothing.
    {"chargeX", 1, "ICNU", "ICNU", 0, 0, {"N", "x", "1", "N"}, 110, 100},
    {"chargeCursorKey", 1, "ICNU", "ICNU", 0, 0, {"N", kCursor, "N", "2"}, 100, 120},
    {"chargeThree", 1, "ICNU", "ICNU", 0, 0, {"N", "3", "N", "N"}, 100, 100},
    {"closeAgainstOpenFirst", 1, "ICNU", "IONU", 0, 0, {"N", "N", "N", "N"}, 120, 100},
    {"openAgainstCloseFirst", 1, "IONU", "ICNU", 0, 0, {"N", "N", "N", "N"}, 100, 120},
    {"closeAgainstOpenSecond", 2, "ICNU", "IONU", 0, 0, {"N", "N", "N"}, 115, 100},
    {"bothOpenFirst", 1, "IONU", "IONU", 0, 0, {"N", "N", "N", "N"}, 130, 130},
    {"bothOpenSecond", 2, "IONU", "IONU", 0, 0, {"N", "N", "N"}, 70, 70},
    {"fewerLossesSide1Second", 2, "ICNU", "ICNU", 7, 12, {"N", "N", "N"}, 120, 100},
    {"fewerLossesSide2First", 1, "ICNU", "ICNU", 12, 7, {"N", "N", "N", "N"}, 100, 120},
    {"lossesIgnoredThird", 3, "ICNU", "ICNU", 12, 7, {"N", "N", "N"}, 120, 120},
    {"generalBoth", 1, "ICNU", "ICNU", 0, 0, {"N", "N", "B", "N"}, 110, 110},
    {"generalSide2Second", 2, "ICNU", "ICNU", 0, 0, {"N", "2", "N"}, 100, 110},
    {"onlySide2Shielded", 1, "ICNU", "ICSU", 0, 0, {"N", "N", "N", "N"}, 90, 100},
    {"bothShielded", 2, "ICSU", "ICSM", 0, 0, {"N", "N", "N"}, 90, 90},
    {"rearSide1First", 1, "ICNU", "ICNU", 0, 0, {"N", "N", "N", "1"}, 120, 100},
    {"rearRefusesBoth", 1, "ICNU", "ICNU", 0, 0, {"N", "N", "N", "B", "b", "2"}, 100, 120},
    {"rearSide1Second", 2, "ICNU", "ICNU", 0, 0, {"N", "N", "1"}, 110, 100},
};

class InfantryVersusInfantryCases : public ::testing::TestWithParam<BlockCase> {};

TEST_P(InfantryVersusInfantryCases, Amounts) {
  const BlockCase& c = GetParam();
  InfantryBattle ib(c.code1, c.code2, 100, 100, c.subMelee, c.casualties1, c.casualties2);
  for (const std::string& k : c.keys) ib.t.press(k);
  ib.run();
  EXPECT_EQ(ib.t.state.side(1).attackPercent, c.percent1);
  EXPECT_EQ(ib.t.state.side(2).attackPercent, c.percent2);
  EXPECT_TRUE(ib.t.backend.keys.empty());
}

INSTANTIATE_TEST_SUITE_P(SubMelees, InfantryVersusInfantryCases, ::testing::ValuesIn(kInfantryCases));

TEST(InfantryVersusInfantry, ChargeReadsExactlyOneKey) {
  InfantryBattle ib("ICNU", "ICNU", 100, 100, 1);
  ib.t.type("Nx");                        // spear N, then "x" answers the charge question
  EXPECT_THROW(ib.run(), KeysExhausted);  // now waiting at the general question
  EXPECT_EQ(ib.t.row(3), "General with unit ->");
}

TEST(InfantryVersusInfantry, IgnoredKeysAtTheWaitingQuestions) {
  // The worked example, with keys to be ignored before each answer that waits.
  InfantryBattle ib("IOSM", "IONU", 100, 80, 1, 3, 3);
  auto junk = [&] {
    ib.t.type("x3");
    ib.t.press(keys::special(keys::kPageDown));
  };
  junk();
  ib.t.type("B");
  ib.t.type("n");  // the charge question takes the first key
  junk();
  ib.t.type("1");
  junk();
  ib.t.type("bB2");  // both refused at the rear question
  ib.run();
  EXPECT_EQ(ib.t.state.side(1).attackPercent, 150);
  EXPECT_EQ(ib.t.state.side(2).attackPercent, 130);
  EXPECT_EQ(ib.t.row(4), "Attacking rear ->");
  EXPECT_EQ(ib.t.row(5), "");
  EXPECT_TRUE(ib.t.backend.keys.empty());
}

}  // namespace
}  // namespace tarnwick
