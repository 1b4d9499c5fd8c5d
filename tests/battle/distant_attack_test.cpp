// The missile exchange: the three questions, the target's letters, the beeps
// and the one draw of chance.
#include "battle/distant_attack.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "battle/live_exchange.h"
#include "support/test_battle.h"
#include "terminal/keys.h"
#include "terminal/speaker.h"

namespace tarnwick {
namespace {

using testing::KeysExhausted;
using testing::TestBattle;

// A distant exchange as the driver starts it.
struct DistantAttackTest : ::testing::Test {
  // The 10 is the base percent from which the sums in these tests start; a test that skips this
  // helper or fights a second exchange sets it by hand.
  void setSides(std::string code1, float strength1, std::string code2, float strength2) {
    t.setSide(1, strength1, std::move(code1));
    t.setSide(2, strength2, std::move(code2));
    t.startExchange(10);
  }
  TestBattle t;
};

TEST_F(DistantAttackTest, WorkedExample) {
  setSides("ICSM", 150, "CCNU", 200);
  // A leftover count from close combat, so that the reset to 0 below can be seen.
  t.state.subMeleeCount = 3;
  t.random.queueDraws({0.25f});
  // The keys answer attacker, range and weapon in that order. Side 2 attacks, so the letters that
  // matter are those of side 1, ICSM.
  t.type("2UY");
  distantAttack(t.battle);

  // 10 + 10 (range) + 10 (close order) - 5 (mail) - 5 (shield) + 5 (weapon)
  // = 25, then 25 - 0.25 x 20 + 10.
  EXPECT_EQ(t.state.side(2).attackPercent, 30);
  // The defender does not shoot back: its base of 10 is replaced by 0.
  EXPECT_EQ(t.state.side(1).attackPercent, 0);
  EXPECT_EQ(t.state.attacker, 2);
  EXPECT_EQ(t.state.defenderSide, 1);
  EXPECT_EQ(t.state.side(1).fighting, 150);
  EXPECT_EQ(t.state.side(2).fighting, 200);
  EXPECT_EQ(t.state.subMeleeCount, 0);
  EXPECT_FALSE(t.state.closeExchange);
  EXPECT_TRUE(t.state.distantExchange);
  EXPECT_EQ(t.state.lastKey, "Y");
  // The target carries a shield and the favoured weapon is in use, so neither cause of a beep is
  // present.
  EXPECT_TRUE(t.backend.bellTimes.empty());

  const std::vector<std::string> expected = {
      "",
      "Attacker is [1 or 2]",
      "Number 2 attacks.",
      "Is attack U)p to effective range, or B)etween effective and maximum?",
      "Are attackers using favored weapon? (Y/N)",
      "",
      "",
  };
  // Only the first seven rows are compared; the cursor checks below show that output stopped at
  // the start of row 7.
  const auto rows = t.rows();
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i + 1;
  EXPECT_EQ(t.console.screen().row(), 7);
  EXPECT_EQ(t.console.screen().column(), 1);
}

struct TargetCase {
  const char* name;
  const char* defenderCode;
  float expected;  // with range U and weapon Y, and r = 0.5 (which leaves p unchanged)
  // A target with the letter N in third place gives one beep. A lower-case s gives none and takes
  // no 5 off either, as it matches neither letter.
  size_t beeps;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

// p = 10 + 10 (range) + order + armour + shield + 5 (weapon).
const TargetCase kTargetCases[] = {
    {"closeUnarmouredUnshielded", "ICNU", 25 + 10 + 5 + 0, 1},
    {"closeMailShielded", "WCSM", 25 + 10 - 5 - 5, 0},
    {"openPlateShielded", "IOSP", 25 - 5 - 10 - 5, 0},
    {"openPlateUnshielded", "CONP", 25 - 5 - 10 + 0, 1},
    {"openUnarmouredShielded", "COSU", 25 - 5 + 5 - 5, 0},
    {"closeMailUnshielded", "CCNM", 25 + 10 - 5 + 0, 1},
    // The order letter is read in either case...
    {"lowerCaseClose", "IcSM", 25 + 10 - 5 - 5, 0},
    {"lowerCaseOpen", "IoSM", 25 - 5 - 5 - 5, 0},
    // ...the armour and shield letters in upper case only.
    {"lowerCaseArmourIgnored", "ICSm", 25 + 10 - 5, 0},
    {"lowerCaseShieldIgnored", "ICsM", 25 + 10 - 5, 0},
};

class DistantTargets : public DistantAttackTest, public ::testing::WithParamInterface<TargetCase> {};

// Each case is played with side 1 and then side 2 as attacker, to show that the adjustments follow
// the roles and not the side numbers.
TEST_P(DistantTargets, DefenderLettersAdjustTheAttacker) {
  const TargetCase& c = GetParam();
  for (int attacker = 1; attacker <= 2; ++attacker) {
    SCOPED_TRACE(attacker);
    // Both passes share one battle, so the beeps of the first would otherwise be counted in the
    // second.
    t.backend.bellTimes.clear();
    const int defender = attacker == 1 ? 2 : 1;
    t.setSide(defender, 100, c.defenderCode);
    t.setSide(attacker, 100, "CCSM");  // the attacker's own code plays no part
    // The first pass leaves one side with its result and the other with 0; both must be back at
    // the base of 10 before the next sum.
    t.state.side(1).attackPercent = 10;
    t.state.side(2).attackPercent = 10;
    t.random.queueDraws({0.5f});
    t.type(std::to_string(attacker) + "UY");
    distantAttack(t.battle);
    EXPECT_EQ(t.state.side(attacker).attackPercent, c.expected);
    EXPECT_EQ(t.state.side(defender).attackPercent, 0);
    EXPECT_EQ(t.backend.bellTimes.size(), c.beeps);
  }
}

INSTANTIATE_TEST_SUITE_P(Letters, DistantTargets, ::testing::ValuesIn(kTargetCases));

struct AnswerCase {
  const char* name;
  const char* defenderCode;
  const char* keys;  // attacker, range, weapon
  // The draws are 0, 0.5, 0.75 and 0.875, for which 20 x r is exact in a float, so EXPECT_EQ needs
  // no tolerance.
  float r;
  float expected;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

// The lowest sum is 10 - 5 (range B) - 5 (open order) - 10 (plate) - 5 (shield) + 0 (weapon N) =
// -15. With r = 0.875 it becomes -15 - 17.5 + 10 = -22.5, and no floor at 0 is applied.
const AnswerCase kAnswerCases[] = {
    // Most favourable, p = 40: from p + 10 at r = 0 towards p - 10.
    {"mostFavourableRZero", "ICNU", "1UY", 0, 50},
    {"mostFavourableLowerCase", "ICNU", "1uy", 0, 50},
    {"mostFavourableHighR", "ICNU", "1UY", 0.75f, 40 - 15 + 10},
    // Least favourable, p = -15: -5 at r = 0, -15 at r = 0.5; no bound.
    {"leastFavourableRZero", "IOSP", "2BN", 0, -5},
    {"leastFavourableHalf", "IOSP", "2bn", 0.5f, -15},
    {"leastFavourableHighR", "IOSP", "2Bn", 0.875f, -15 - 17.5f + 10},
};

class DistantAnswers : public DistantAttackTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DistantAnswers, RangeWeaponAndChance) {
  const AnswerCase& c = GetParam();
  // The first key is the digit 1 or 2, so subtracting '0' gives the side number.
  const int attacker = c.keys[0] - '0';
  setSides("CCSM", 100, "CCSM", 100);
  // Only the defender is set again, with the letters under test; the attacker keeps the base
  // percent from setSides.
  t.setSide(attacker == 1 ? 2 : 1, 100, c.defenderCode);
  t.random.queueDraws({c.r});
  t.type(c.keys);
  distantAttack(t.battle);
  EXPECT_EQ(t.state.side(attacker).attackPercent, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DistantAnswers, ::testing::ValuesIn(kAnswerCases));

// The worked example again, with a letter, the digit 3 and a special key before each answer. The
// same result of 30 and the unchanged rows show that wrong keys are consumed without an echo or a
// repeated question.
TEST_F(DistantAttackTest, IgnoredKeysChangeNothingAndWriteNothing) {
  setSides("ICSM", 150, "CCNU", 200);
  t.random.queueDraws({0.25f});
  t.type("x3");
  t.press(keys::special(keys::kUp));
  t.type("2");
  t.type("x3");
  t.press(keys::special(keys::kF1));
  t.type("U");
  t.type("x3");
  t.press(keys::special(keys::kLeft));
  t.type("Y");
  distantAttack(t.battle);

  EXPECT_EQ(t.state.side(2).attackPercent, 30);
  EXPECT_TRUE(t.backend.keys.empty());
  EXPECT_EQ(t.row(2), "Attacker is [1 or 2]");
  EXPECT_EQ(t.row(3), "Number 2 attacks.");
  EXPECT_EQ(t.row(4), "Is attack U)p to effective range, or B)etween effective and maximum?");
  EXPECT_EQ(t.row(5), "Are attackers using favored weapon? (Y/N)");
  EXPECT_EQ(t.row(6), "");
  EXPECT_EQ(t.row(7), "");
}

// The first exchange leaves side 2 as attacker; the second must ask again and accept side 1.
TEST_F(DistantAttackTest, AttackerIsAskedAgainEveryExchange) {
  setSides("ICSM", 100, "ICSM", 100);
  t.random.queueDraws({0.5f, 0.5f});
  t.type("2UY");
  distantAttack(t.battle);
  // The second dialogue is then written from the top, so its answer can be looked for on row 3.
  t.console.clearScreen();
  t.state.side(1).attackPercent = 10;
  t.state.side(2).attackPercent = 10;
  t.type("1UY");
  distantAttack(t.battle);
  EXPECT_EQ(t.row(3), "Number 1 attacks.");
  EXPECT_EQ(t.state.attacker, 1);
  // 10 + 10 (range) + 10 (close order) - 5 (mail) - 5 (shield) + 5 (weapon) = 25, which a draw of
  // 0.5 leaves as it is.
  EXPECT_EQ(t.state.side(1).attackPercent, 25);
  EXPECT_EQ(t.state.side(2).attackPercent, 0);
}

// Running out of keys freezes the dialogue at the weapon question, where the shield's beep must
// already have sounded. No draw is queued, since chance comes after the last answer.
TEST_F(DistantAttackTest, UnshieldedTargetBeepsBeforeTheWeaponQuestion) {
  setSides("ICNU", 100, "CCSM", 100);
  t.type("2U");  // no answer yet to the favoured-weapon question
  EXPECT_THROW(distantAttack(t.battle), KeysExhausted);
  EXPECT_EQ(t.backend.bellTimes.size(), 1u);
  EXPECT_EQ(t.row(5), "Are attackers using favored weapon? (Y/N)");
}

TEST_F(DistantAttackTest, SecondBeepWaitsForTheFirstToEnd) {
  setSides("ICNU", 100, "CCSM", 100);
  t.random.queueDraws({0.5f});
  // Answering N to the weapon question adds a second beep to the one for the missing shield.
  t.type("2UN");
  distantAttack(t.battle);
  ASSERT_EQ(t.backend.bellTimes.size(), 2u);
  // The small allowance covers rounding in the subtraction of the two times.
  EXPECT_GE(t.backend.bellTimes[1] - t.backend.bellTimes[0], Speaker::kBeepSeconds - 1e-9);
  // p = 10 + 10 + 10 + 5 + 0 + 0.
  EXPECT_EQ(t.state.side(2).attackPercent, 35);
}

TEST_F(DistantAttackTest, TakesExactlyOneDraw) {
  setSides("ICSM", 100, "ICSM", 100);
  t.random.queueDraws({0.5f, 0.125f});
  t.type("1UY");
  distantAttack(t.battle);
  // The second queued value must come out next; an attack that drew twice would have used it up.
  EXPECT_EQ(t.random.draw(), 0.125f);
}

// Size is not checked or clamped here: zero and even a negative strength are copied to the
// fighting troops as they are.
TEST_F(DistantAttackTest, StrengthsAreEngagedUnchanged) {
  setSides("ICSM", 0, "ICSM", -12.5f);
  t.random.queueDraws({0.5f});
  t.type("1UY");
  distantAttack(t.battle);
  EXPECT_EQ(t.state.side(1).fighting, 0);
  EXPECT_EQ(t.state.side(2).fighting, -12.5f);
}

}  // namespace
}  // namespace tarnwick
