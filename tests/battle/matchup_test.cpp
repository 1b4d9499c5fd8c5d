// The modifier question, the matchup classification and the block for two
// mounted sides.
#include "battle/matchup.h"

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

// ---- askModifier ----

struct ModifierCase {
  const char* name;
  // When false, B and b are passed over like any other unusable key, and the question goes on
  // waiting.
  bool acceptBoth;
  // Only the last key may be an acceptable answer: the test expects reading to stop there and
  // compares it with lastKey.
  std::vector<std::string> keys;
  SideAnswer expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModifierCase; a failing case is then reported by its name.
void PrintTo(const ModifierCase& c, std::ostream* os) { *os << c.name; }

// Has to stand above kModifierCases: objects in one source file are initialised in order of
// definition, and the table copies this string.
const std::string kCursorUp = keys::special(keys::kUp);

const ModifierCase kModifierCases[] = {
    {"one", true, {"1"}, SideAnswer::Side1},
    {"two", false, {"2"}, SideAnswer::Side2},
    {"upperB", true, {"B"}, SideAnswer::Both},
    {"lowerB", true, {"b"}, SideAnswer::Both},
    {"upperN", true, {"N"}, SideAnswer::Neither},
    {"lowerN", false, {"n"}, SideAnswer::Neither},
    {"junkThenOne", true, {"x", "3", kCursorUp, "1"}, SideAnswer::Side1},
    {"refusedBothThenTwo", false, {"B", "b", "2"}, SideAnswer::Side2},
    {"functionKeyThenN", false, {keys::special(keys::kF1), "0", "N"}, SideAnswer::Neither},
};

class AskModifier : public ::testing::TestWithParam<ModifierCase> {};

TEST_P(AskModifier, ReadsUntilAnAcceptedAnswer) {
  const ModifierCase& c = GetParam();
  TestBattle t;
  // Pressed one at a time, because a special key is a single key press, whereas type() is given a
  // run of ordinary characters.
  for (const std::string& k : c.keys) t.press(k);
  t.type("1");  // left for whatever comes next
  EXPECT_EQ(askModifier(t.battle, "Long Spear ->", c.acceptBoth), c.expected);
  // Exactly the surplus key remains, so reading stopped at the first accepted answer. With keys x,
  // 3, cursor up and 1, four of the five queued keys are used.
  EXPECT_EQ(t.backend.keys.size(), 1u);
  // lastKey holds the key as it was typed, not a folded form: after "b" it is "b", although the
  // answer is the same as for "B".
  EXPECT_EQ(t.state.lastKey, c.keys.back());
  // The prompt was written once, as a line.
  EXPECT_EQ(t.row(1), "Long Spear ->");
  // Refused keys neither echo nor bring the prompt up again, so the cursor waits on the row right
  // below it.
  EXPECT_EQ(t.row(2), "");
  EXPECT_EQ(t.console.screen().row(), 2);
}

INSTANTIATE_TEST_SUITE_P(Answers, AskModifier, ::testing::ValuesIn(kModifierCases));

// ---- classifyMatchup ----

struct MatchupCase {
  const char* name;
  const char* code1;
  const char* code2;
  const char* line;
  // Compared with its exact case: "Long Spear ->" belongs to two mounted sides and "Long spear ->"
  // to mounted against infantry, so the capital S alone tells these blocks apart.
  const char* firstPrompt;  // shows which block runs
  float mountedSide;        // 9 where the roles must stay untouched
  int infantrySide;
};

void PrintTo(const MatchupCase& c, std::ostream* os) { *os << c.name; }

// The first letter of each code decides the matchup, with C and W treated alike. WCSM against IONU
// gives mounted side 1 and infantry side 2; ICSM against CONU gives the same roles the other way
// round.
const MatchupCase kMatchupCases[] = {
    {"cavalryWagons", "CCSM", "WONU", "Wag/Cav vs. Wag/Cav", "Long Spear ->", 9, 9},
    {"wagonsWagons", "WCSM", "WONU", "Wag/Cav vs. Wag/Cav", "Long Spear ->", 9, 9},
    {"wagonsInfantry", "WCSM", "IONU", "Wag/Cav vs. Inf", "Long spear ->", 1, 2},
    {"cavalryInfantry", "COSM", "ICNU", "Wag/Cav vs. Inf", "Long spear ->", 1, 2},
    {"infantryCavalry", "ICSM", "CONU", "Inf vs. Wag/Cav", "Long spear ->", 2, 1},
    {"infantryWagons", "IOSM", "WCNU", "Inf vs. Wag/Cav", "Long spear ->", 2, 1},
    {"infantryInfantry", "ICSM", "IONU", "Inf vs. Inf", "Pike or long Spear ->", 9, 9},
};

class ClassifyMatchup : public ::testing::TestWithParam<MatchupCase> {};

TEST_P(ClassifyMatchup, PrintsTheMatchupSetsRolesAndRunsItsBlock) {
  const MatchupCase& c = GetParam();
  TestBattle t;
  t.setSide(1, 100, c.code1);
  t.setSide(2, 100, c.code2);
  t.state.subMeleeCount = 1;
  // 9 is no side's number, so a role that still reads 9 afterwards was not written. The number and
  // key forms are both preset because the classification sets both.
  t.state.mountedSide = 9;
  t.state.infantrySide = 9;
  t.state.mountedKey = "9";
  t.state.infantryKey = "9";
  // No keys are queued, so the block's first read throws. Whatever is checked below must therefore
  // have happened before the first answer: the printed lines, the roles and the choice of block.
  EXPECT_THROW(classifyMatchup(t.battle), KeysExhausted);  // stops at the first question

  EXPECT_EQ(t.row(1), "");
  EXPECT_EQ(t.row(2), "Enter unit [1,2,B,N] with...");
  EXPECT_EQ(t.row(3), c.line);
  EXPECT_EQ(t.row(4), c.firstPrompt);
  EXPECT_EQ(t.state.mountedSide, c.mountedSide);
  EXPECT_EQ(t.state.infantrySide, c.infantrySide);
  // mountedSide is a float, and std::to_string would turn 1 into "1.000000"; the cast gives the
  // "1" that the key holds. infantrySide is an int and needs no cast.
  const std::string mountedKey = c.mountedSide == 9 ? "9" : std::to_string(int(c.mountedSide));
  EXPECT_EQ(t.state.mountedKey, mountedKey);
  EXPECT_EQ(t.state.infantryKey, std::to_string(c.infantrySide));
}

INSTANTIATE_TEST_SUITE_P(Types, ClassifyMatchup, ::testing::ValuesIn(kMatchupCases));

// ---- askMountedVersusMounted ----

using MountedBattle = BlockBattle;

// Side 1 close cavalry with shields at 100, side 2 open wagons without at
// 50; first sub-melee; the previous exchange cost side 1 5 and side 2 8.
// Each prefix of the answers runs the block up to the next question.
const WorkedStep kMountedWorkedSteps[] = {
    {"", 100, 50},      {"1", 120, 50},  // long spear: side 1 +20
    {"1b", 180, 70},                     // charge both +20, order side 1 +20, casualties side 1 +20
    {"1b2", 180, 70},                    // general side 2 +10, side 1's shield side 2 -10
    {"1b2b", 180, 70},                   // "b" is refused at the rear question
    {"1b2bn", 180, 70},                  // done
};

// The braces hold both codes, both starting percents, the sub-melee number and both previous
// losses. Side 1 goes 100 + 20 = 120, then + 60 = 180; side 2 goes 50 + 20 = 70, then + 10 - 10 =
// 70.
TEST(MountedVersusMounted, WorkedExampleStepByStep) {
  expectWorkedSteps(kMountedWorkedSteps, {"CCSM", "WONU", 100, 50, 1, 5, 8}, askMountedVersusMounted);
}

TEST(MountedVersusMounted, AsksItsFourQuestionsOnceEach) {
  MountedBattle m("CCSM", "WONU", 100, 50, 1, 5, 8);
  // Five keys for four questions: the second b is refused at the rear question, which then takes
  // n. The prompts start on row 1 because the block is called directly, without the
  // classification's heading lines.
  m.t.type("1b2bn");
  askMountedVersusMounted(m.t.battle);
  EXPECT_EQ(m.t.row(1), "Long Spear ->");
  EXPECT_EQ(m.t.row(2), "Charge bonus ->");
  EXPECT_EQ(m.t.row(3), "General with unit ->");
  EXPECT_EQ(m.t.row(4), "Attacking rear ->");
  EXPECT_EQ(m.t.row(5), "");
  EXPECT_EQ(m.t.console.screen().row(), 5);
}

struct BlockCase {
  const char* name;
  float subMelee;
  const char* code1;
  const char* code2;
  // Losses in the previous exchange. In sub-melees 1 and 2 the side with fewer gains 20; from the
  // third on both sides gain 20 whatever the losses were.
  float casualties1, casualties2;
  const char* keys;          // long spear, charge, general, rear
  float percent1, percent2;  // from 100 and 100
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

// Close-order unshielded sides unless a case says otherwise.
const BlockCase kMountedCases[] = {
    {"allNeutralFirst", 1, "CCNU", "WCNP", 0, 0, "NNNN", 100, 100},
    {"allNeutralSecond", 2, "CONU", "WONP", 3, 3, "nnnn", 100, 100},
    {"spearSide1First", 1, "CCNU", "CCNU", 0, 0, "1NNN", 120, 100},
    {"spearBothFirst", 1, "CCNU", "CCNU", 0, 0, "BNNN", 120, 120},
    {"spearBothSecond", 2, "CCNU", "CCNU", 0, 0, "bNNN", 110, 110},
    {"chargeSide2First", 1, "CCNU", "CCNU", 0, 0, "N2NN", 100, 120},
    {"chargeBothFirst", 1, "CCNU", "CCNU", 0, 0, "NbNN", 120, 120},
    {"chargeBothSecond", 2, "CCNU", "CCNU", 0, 0, "NBNN", 100, 100},
    {"chargeSide1Third", 3, "CCNU", "CCNU", 0, 0, "N1NN", 120, 120},
    {"generalBothFirst", 1, "CCNU", "CCNU", 0, 0, "NNBN", 110, 110},
    {"generalSide1Second", 2, "CCNU", "CCNU", 0, 0, "NN1N", 110, 100},
    {"rearSide1First", 1, "CCNU", "CCNU", 0, 0, "NNN1", 130, 100},
    {"rearSide2First", 1, "CCNU", "CCNU", 0, 0, "NNN2", 100, 130},
    {"rearSide2Second", 2, "CCNU", "CCNU", 0, 0, "NNN2", 100, 110},
    {"rearSide1Third", 3, "CCNU", "CCNU", 0, 0, "NNN1", 130, 120},
    {"orderSide1First", 1, "CCNU", "WONU", 0, 0, "NNNN", 120, 100},
    {"orderSide2First", 1, "CONU", "WCNU", 0, 0, "NNNN", 100, 120},
    {"orderSide1Second", 2, "WCNU", "CONU", 0, 0, "NNNN", 110, 100},
    {"bothOpen", 1, "CONU", "WONU", 0, 0, "NNNN", 100, 100},
    {"fewerLossesSide1First", 1, "CCNU", "CCNU", 5, 8, "NNNN", 120, 100},
    {"fewerLossesSide2Second", 2, "CCNU", "CCNU", 8, 5, "NNNN", 100, 120},
    {"lossesIgnoredThird", 3, "CCNU", "CCNU", 8, 5, "NNNN", 120, 120},
    {"noLossesThird", 4, "CCNU", "CCNU", 0, 0, "NNNN", 120, 120},
    {"side1Shielded", 1, "CCSU", "CCNU", 0, 0, "NNNN", 100, 90},
    {"side2Shielded", 2, "CCNU", "CCSU", 0, 0, "NNNN", 90, 100},
    {"bothShielded", 1, "CCSU", "WCSU", 0, 0, "NNNN", 90, 90},
};

class MountedVersusMountedCases : public ::testing::TestWithParam<BlockCase> {};

// Both sides start at 100, so each expected figure is 100 plus the bonuses. In rearSide1Third,
// both gain 20 for a third sub-melee and side 1 gains 10 for the rear, giving 130 and 120. A
// shield lowers the opponent: side 1's CCSU leaves side 2 at 90.
TEST_P(MountedVersusMountedCases, Amounts) {
  const BlockCase& c = GetParam();
  MountedBattle m(c.code1, c.code2, 100, 100, c.subMelee, c.casualties1, c.casualties2);
  m.t.type(c.keys);
  askMountedVersusMounted(m.t.battle);
  EXPECT_EQ(m.t.state.side(1).attackPercent, c.percent1);
  EXPECT_EQ(m.t.state.side(2).attackPercent, c.percent2);
  // All four keys must be used, even in later sub-melees. The charge question is still asked there
  // though its answer adds nothing: chargeBothSecond ends at 100 and 100.
  EXPECT_TRUE(m.t.backend.keys.empty());
}

INSTANTIATE_TEST_SUITE_P(SubMelees, MountedVersusMountedCases, ::testing::ValuesIn(kMountedCases));

// Uses the worked example's battle and answers, so the totals must again be 180 and 70; an ignored
// key that counted as an answer would shift the later ones.
TEST(MountedVersusMounted, IgnoredKeysAtEveryQuestion) {
  MountedBattle m("CCSM", "WONU", 100, 50, 1, 5, 8);
  for (const char* answer : {"1", "b", "2", "n"}) {
    m.t.type("x3");
    m.t.press(keys::special(keys::kDown));
    // The first three questions accept B, so sending it there would answer them early. Wrapping
    // answer in std::string compares the text rather than the pointers.
    if (std::string(answer) == "n") m.t.type("Bb");  // refused at the rear question only
    m.t.type(answer);
  }
  askMountedVersusMounted(m.t.battle);
  EXPECT_EQ(m.t.state.side(1).attackPercent, 180);
  EXPECT_EQ(m.t.state.side(2).attackPercent, 70);
  EXPECT_TRUE(m.t.backend.keys.empty());
  // Four prompts still fill just four rows, so the ignored keys caused no repeated prompt.
  EXPECT_EQ(m.t.row(4), "Attacking rear ->");
  EXPECT_EQ(m.t.row(5), "");
}

}  // namespace
}  // namespace tarnwick
