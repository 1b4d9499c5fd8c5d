// The block for a mounted side against an infantry side, which works by
// roles while the answers name sides by number.
#include "battle/mounted_versus_infantry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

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

// Sets the two sides and runs the matchup classification, which sets the
// roles from the type letters and then runs this block.
struct MixedBattle : BlockBattle {
  using BlockBattle::BlockBattle;
  void run() { classifyMatchup(t.battle); }
};

// Side 1 open infantry with shields at 60, side 2 close cavalry without at
// 100: side 2 is the mounted side. First sub-melee; the previous exchange
// cost side 1 4 and side 2 9. Each prefix runs up to the next question.
const WorkedStep kMixedWorkedSteps[] = {
    {"", 60, 100},      {"1", 80, 80},  // long spear, infantry side: +20 / mounted -20
    {"12", 90, 130},                    // charge +30 / -10, mounted close v. infantry open +20, fewer losses +20
    {"12b", 100, 130},                  // general both +10, infantry shield: mounted -10
    {"12bx", 100, 130}, {"12bxn", 100, 130},
};

TEST(MountedVersusInfantry, WorkedExampleStepByStep) {
  expectWorkedSteps(kMixedWorkedSteps, {"IOSM", "CCNU", 60, 100, 1, 4, 9}, classifyMatchup);
}

TEST(MountedVersusInfantry, AsksItsFourQuestionsOnceEach) {
  MixedBattle m("IOSM", "CCNU", 60, 100, 2, 4, 9);
  m.t.type("x");
  m.t.press(keys::special(keys::kRight));
  m.t.type("1");   // long spear
  m.t.type("32");  // charge
  m.t.type("x2");  // general
  m.t.type("3n");  // rear
  m.run();
  EXPECT_EQ(m.t.row(3), "Inf vs. Wag/Cav");
  EXPECT_EQ(m.t.row(4), "Long spear ->");
  EXPECT_EQ(m.t.row(5), "Charge ->");
  EXPECT_EQ(m.t.row(6), "With general ->");
  EXPECT_EQ(m.t.row(7), "Attacking rear ->");
  EXPECT_EQ(m.t.row(8), "");
  EXPECT_TRUE(m.t.backend.keys.empty());
}

// Answers by role: M the mounted side's key, I the infantry side's, B both,
// N neither; the table is run with the mounted side as side 1 and as side 2.
struct RoleCase {
  const char* name;
  float subMelee;
  const char* mountedCode;
  const char* infantryCode;
  float mountedLosses, infantryLosses;
  const char* roleKeys;                   // long spear, charge, general, rear
  float mountedPercent, infantryPercent;  // from 100 and 100
};

void PrintTo(const RoleCase& c, std::ostream* os) { *os << c.name; }

const RoleCase kRoleCases[] = {
    {"neutralFirst", 1, "CCNU", "ICNU", 0, 0, "NNNN", 100, 100},
    {"spearMountedFirst", 1, "CCNU", "ICNU", 0, 0, "MNNN", 130, 90},
    {"spearInfantryFirst", 1, "WCNU", "ICNU", 0, 0, "INNN", 80, 120},
    {"spearBothFirst", 1, "CCNU", "ICNU", 0, 0, "BNNN", 110, 110},
    {"spearMountedSecond", 2, "CCNU", "ICNU", 0, 0, "MNNN", 110, 110},
    {"spearInfantrySecond", 2, "CCNU", "ICNU", 0, 0, "INNN", 110, 110},
    {"spearBothSecond", 2, "CCNU", "ICNU", 0, 0, "BNNN", 120, 120},
    {"spearBothThird", 3, "CCNU", "ICNU", 0, 0, "BNNN", 150, 140},
    {"chargeMountedFirst", 1, "CCNU", "ICNU", 0, 0, "NMNN", 130, 90},
    {"chargeInfantryFirst", 1, "CCNU", "ICNU", 0, 0, "NINN", 100, 100},
    {"chargeBothFirst", 1, "WCNU", "ICNU", 0, 0, "NBNN", 130, 90},
    {"chargeMountedSecond", 2, "CCNU", "ICNU", 0, 0, "NMNN", 100, 100},
    {"chargeBothSecond", 2, "CCNU", "ICNU", 0, 0, "NBNN", 100, 100},
    {"generalMounted", 1, "CCNU", "ICNU", 0, 0, "NNMN", 110, 100},
    {"generalBothSecond", 2, "CCNU", "ICNU", 0, 0, "NNBN", 110, 110},
    {"rearMountedFirst", 1, "CCNU", "ICNU", 0, 0, "NNNM", 130, 100},
    {"rearInfantryFirst", 1, "CCNU", "ICNU", 0, 0, "NNNI", 100, 110},
    {"rearBothFirst", 1, "CCNU", "ICNU", 0, 0, "NNNB", 130, 110},
    {"rearMountedSecond", 2, "CCNU", "ICNU", 0, 0, "NNNM", 120, 100},
    {"rearBothSecond", 2, "CCNU", "ICNU", 0, 0, "NNNB", 120, 110},
    {"mountedCloseInfantryOpenFirst", 1, "CCNU", "IONU", 0, 0, "NNNN", 120, 100},
    {"mountedCloseInfantryOpenSecond", 2, "WCNU", "IONU", 0, 0, "NNNN", 110, 100},
    {"bothOpenFirst", 1, "CONU", "IONU", 0, 0, "NNNN", 130, 110},
    {"bothOpenSecond", 2, "CONU", "IONU", 0, 0, "NNNN", 70, 110},
    {"mountedOpenInfantryCloseFirst", 1, "WONU", "ICNU", 0, 0, "NNNN", 100, 110},
    {"mountedOpenInfantryCloseThird", 3, "CONU", "ICNU", 0, 0, "NNNN", 130, 130},
    {"mountedLostMoreSecond", 2, "CCNU", "ICNU", 12, 7, "NNNN", 100, 120},
    {"infantryLostMoreFirst", 1, "CCNU", "ICNU", 7, 12, "NNNN", 130, 100},
    {"equalLossesSecond", 2, "CCNU", "ICNU", 6, 6, "NNNN", 100, 100},
    {"lossesIgnoredThird", 3, "CCNU", "ICNU", 12, 7, "NNNN", 130, 120},
    {"noLossesThird", 3, "CCNU", "ICNU", 0, 0, "NNNN", 130, 120},
    {"infantryShielded", 1, "CCNU", "ICSU", 0, 0, "NNNN", 90, 100},
    {"mountedShielded", 2, "CCSU", "ICNU", 0, 0, "NNNN", 100, 90},
    {"bothShielded", 1, "WCSU", "ICSU", 0, 0, "NNNN", 90, 90},
};

class MountedVersusInfantryCases : public ::testing::TestWithParam<std::tuple<RoleCase, int>> {};

TEST_P(MountedVersusInfantryCases, Amounts) {
  const RoleCase& c = std::get<0>(GetParam());
  const int mounted = std::get<1>(GetParam());
  const int infantry = mounted == 1 ? 2 : 1;
  const char* code1 = mounted == 1 ? c.mountedCode : c.infantryCode;
  const char* code2 = mounted == 1 ? c.infantryCode : c.mountedCode;
  const float losses1 = mounted == 1 ? c.mountedLosses : c.infantryLosses;
  const float losses2 = mounted == 1 ? c.infantryLosses : c.mountedLosses;
  MixedBattle m(code1, code2, 100, 100, c.subMelee, losses1, losses2);
  for (const char* k = c.roleKeys; *k; ++k) {
    if (*k == 'M')
      m.t.type(std::to_string(mounted));
    else if (*k == 'I')
      m.t.type(std::to_string(infantry));
    else
      m.t.type(std::string(1, *k));
  }
  m.run();
  EXPECT_EQ(m.t.state.side(mounted).attackPercent, c.mountedPercent);
  EXPECT_EQ(m.t.state.side(infantry).attackPercent, c.infantryPercent);
  EXPECT_TRUE(m.t.backend.keys.empty());
}

INSTANTIATE_TEST_SUITE_P(Roles, MountedVersusInfantryCases,
                         ::testing::Combine(::testing::ValuesIn(kRoleCases), ::testing::Values(1, 2)));

TEST(MountedVersusInfantry, BothNamedAppliesTheMountedRowFirst) {
  // Near 2^25 a real keeps steps of 4, so +30 then -20 rounds differently
  // from -20 then +30.
  const float start = 33554436.0f;
  float mountedFirst = start;
  mountedFirst = mountedFirst + 30.0f;
  mountedFirst = mountedFirst - 20.0f;
  float infantryFirst = start;
  infantryFirst = infantryFirst - 20.0f;
  infantryFirst = infantryFirst + 30.0f;
  ASSERT_NE(mountedFirst, infantryFirst);

  MixedBattle m("CCNU", "ICNU", start, 100, 1);
  m.t.type("BNNN");
  m.run();
  EXPECT_EQ(m.t.state.side(1).attackPercent, mountedFirst);
  EXPECT_EQ(m.t.state.side(2).attackPercent, 110);
}

TEST(MountedVersusInfantry, IgnoredKeysAtEveryQuestion) {
  // The worked example's answers, each behind keys that must be ignored.
  MixedBattle m("IOSM", "CCNU", 60, 100, 1, 4, 9);
  for (const char* answer : {"1", "2", "b", "n"}) {
    m.t.type("x3");
    m.t.press(keys::special(keys::kF10));
    m.t.type(answer);
  }
  m.run();
  EXPECT_EQ(m.t.state.side(1).attackPercent, 100);
  EXPECT_EQ(m.t.state.side(2).attackPercent, 130);
  EXPECT_EQ(m.t.row(7), "Attacking rear ->");
  EXPECT_EQ(m.t.row(8), "");
  EXPECT_TRUE(m.t.backend.keys.empty());
}

}  // namespace
}  // namespace tarnwick
