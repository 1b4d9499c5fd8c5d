// The program's flow on scripted keys: title, record question, set-up, the
// exchange loop, the end and the restart after a defeat.
#include "battle/battle_driver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/test_battle.h"
#include "terminal/keys.h"

namespace tarnwick {
namespace {

using testing::KeysExhausted;
using testing::TestBattle;

// Runs the driver until the script ends or the user ends the program.
// Returns true when it ended normally ("E").
bool run(TestBattle& t) {
  try {
    startBattle(t.battle);
    return true;
  } catch (const KeysExhausted&) {
    return false;
  }
}

// Both sides described: side 1 100 infantry, close, shielded, mail;
// side 2 with the given size, cavalry, close, unshielded, unarmoured.
void typeSetUp(TestBattle& t, const std::string& side2Size = "80") {
  t.type("North\r100\ricym");
  t.type("South\r" + side2Size + "\rccnu");
}

TEST(BattleDriver, TitleLinesStandAtTheirRowsAndColumns) {
  TestBattle t;
  EXPECT_FALSE(run(t));
  EXPECT_EQ(t.row(10), std::string(19, ' ') + "Tarnwick");
  EXPECT_EQ(t.row(12), std::string(15, ' ') + "  For Varnholt Campaigns");
  EXPECT_EQ(t.row(21).find_first_not_of(' '), 12u);
  EXPECT_EQ(t.row(23).find_first_not_of(' '), 12u);
  EXPECT_EQ(t.row(25), "");
  // Written bottom line first, the credits leave the cursor below row 21.
  EXPECT_EQ(t.console.screen().row(), 22);
  EXPECT_EQ(t.console.screen().column(), 1);
  // The title was seeded from the clock (12:34:56 in the fake clock).
  EXPECT_EQ(t.random.seed(), 430u * 256 + 5);
}

TEST(BattleDriver, TitleKeyIsNotTheAnswerToTheRecordQuestion) {
  TestBattle t;
  t.type("y");
  EXPECT_FALSE(run(t));
  EXPECT_EQ(t.row(1), "Do you want a printed record?");
  EXPECT_FALSE(t.state.printRecord);
  EXPECT_EQ(t.backend.bellTimes.size(), 1u);  // the beep before the question

  TestBattle u;
  u.type("yy");
  run(u);
  EXPECT_TRUE(u.state.printRecord);
}

TEST(BattleDriver, UnacceptedKeysAreIgnoredWithoutRepeatingTheQuestion) {
  TestBattle t;
  t.type("x q");
  t.press(keys::special(keys::kUp));
  t.type("3");
  EXPECT_FALSE(run(t));
  EXPECT_EQ(t.row(1), "Do you want a printed record?");
  EXPECT_EQ(t.row(2), "");
  EXPECT_EQ(t.console.screen().row(), 2);
  EXPECT_EQ(t.backend.bellTimes.size(), 1u);

  TestBattle u;
  u.type("x q");
  u.press(keys::special(keys::kUp));
  u.type("3N");
  typeSetUp(u);
  u.type("x");
  u.press(keys::special(keys::kF1));
  EXPECT_FALSE(run(u));
  EXPECT_FALSE(u.state.printRecord);
  // The exchange question is written once, whatever was typed at it, and
  // the cursor waits on the row below it.
  int question = 0;
  for (int r = 1; r <= 24; ++r)
    if (u.row(r) == "Is the attack D)istant or C)lose?") ++question;
  EXPECT_EQ(question, 1);
  EXPECT_EQ(u.row(u.console.screen().row() - 1), "Is the attack D)istant or C)lose?");
  EXPECT_EQ(u.state.side(2).unitCode, "CCNU");
}

TEST(BattleDriver, TypeAheadAnswersEveryQuestionAtOnce) {
  TestBattle t;
  t.type("xn");
  typeSetUp(t);
  t.type("d2uy");  // side 2 shoots side 1 at effective range with its favoured weapon
  t.type(" ");     // for results
  t.type("E");
  EXPECT_TRUE(run(t));
  // The whole script was consumed and the program ended on a cleared screen.
  EXPECT_TRUE(t.backend.keys.empty());
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(t.row(r), "");
  EXPECT_EQ(t.state.exchangeCount, 1);
  // Side 2's percentage from the first draw after seeding at 12:34:56:
  // 10 + 10 (range) + 10 (close order) - 5 (mail) - 5 (shield) + 5 (weapon).
  float r = 6154420.0f / 16777216.0f;
  float percent = (25.0f - r * 20.0f) + 10.0f;
  EXPECT_EQ(t.state.record(2).logPercent, percent);
  float losses = 80.0f * percent / 100.0f;
  EXPECT_EQ(t.state.side(1).strength, std::floor(100.0f - losses));
  EXPECT_EQ(t.state.side(2).strength, 80.0f);
}

TEST(BattleDriver, AnyKeyButEContinuesOnAClearedScreen) {
  TestBattle t;
  t.type("xn");
  typeSetUp(t);
  t.type("d2uy ");
  t.press(keys::special(keys::kLeft));  // at the end question: continues
  EXPECT_FALSE(run(t));
  EXPECT_EQ(t.row(1), "");
  EXPECT_EQ(t.row(2), "");
  EXPECT_EQ(t.row(3), "Is the attack D)istant or C)lose?");
}

// Ctrl-C ends the program only in a line entry: at a single-key question it
// is a key, the answer where any key is, ignored where letters are asked for.
TEST(BattleDriver, CtrlCIsTheKeyWhereAnyKeyAnswersAndIgnoredWhereLettersDo) {
  const std::string ctrlC(1, keys::kCtrlC);
  TestBattle t;
  t.type(ctrlC);        // the title
  t.type(ctrlC + "n");  // ignored at the record question
  typeSetUp(t);
  t.type("d" + ctrlC + "2uy");  // ignored at "Attacker is [1 or 2]"
  t.type(ctrlC);                // "Strike any key for results..."
  t.type(ctrlC);                // the end question: goes on
  EXPECT_FALSE(run(t));
  EXPECT_TRUE(t.backend.keys.empty());
  EXPECT_FALSE(t.state.printRecord);
  EXPECT_EQ(t.state.exchangeCount, 1);
  EXPECT_EQ(t.state.side(2).strength, 80.0f);  // side 2 shot, and lost nothing
  EXPECT_LT(t.state.side(1).strength, 100.0f);
  EXPECT_EQ(t.row(3), "Is the attack D)istant or C)lose?");

  TestBattle u;
  u.type("xn");
  typeSetUp(u, "0");
  u.type("d1uy ");
  u.type(ctrlC);  // "Strike any key to continue..." after the defeat
  EXPECT_FALSE(run(u));
  EXPECT_TRUE(u.backend.keys.empty());
  EXPECT_EQ(u.row(10), std::string(19, ' ') + "Tarnwick");
}

TEST(BattleDriver, ExchangeQuestionIgnoresXThenCStartsACloseExchange) {
  TestBattle t;
  t.type("xn");
  typeSetUp(t);
  t.type("xc");
  EXPECT_FALSE(run(t));
  EXPECT_EQ(t.state.attackKind, 100);
  EXPECT_EQ(t.row(1), "Close combat simulation, sub-melee 1 .");
}

TEST(BattleDriver, SummaryEndQuestionStandsOnRow15) {
  TestBattle t;
  t.type("xn");
  typeSetUp(t);
  t.type("d2uy ");
  EXPECT_FALSE(run(t));
  EXPECT_EQ(t.row(1), "Summary of Melee 1");
  EXPECT_EQ(t.row(15), "Strike [E] to end, any other to continue.");
}

TEST(BattleDriver, DefeatStartsANewBattleFromTheTitle) {
  TestBattle t;
  t.type("xn");
  typeSetUp(t, "0");     // side 2 has no troops
  t.type("d1uy ");       // a distant exchange; side 2 stays at 0
  t.type("k");           // "Strike any key to continue..."
  EXPECT_FALSE(run(t));  // the script ends at the new title
  EXPECT_EQ(t.row(10), std::string(19, ' ') + "Tarnwick");
  EXPECT_EQ(t.state.exchangeCount, 0);
  EXPECT_EQ(t.state.record(1).sideName, "");
  EXPECT_EQ(t.state.side(1).strength, 0);
  EXPECT_FALSE(t.state.distantExchange);
  // Seeded again: the draw of the first battle's low 8 bits carried over.
  uint32_t afterDraw = (110085u * 214013u + 1744579u) & 0xFFFFFFu;
  EXPECT_EQ(t.random.seed(), 430u * 256 + (afterDraw & 0xFF));
}

}  // namespace
}  // namespace tarnwick
