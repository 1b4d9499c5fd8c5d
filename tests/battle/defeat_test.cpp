/*
 * Runs checkDefeat on a prepared battle and checks the return value, the printer bytes, the screen
 * rows, the key queue and the state left behind. The fixture fills the state with non-zero values
 * and each test then sets the strengths it needs, so a wipe can be told from a field that was
 * never set. Keys are queued before the call because a defeat waits for one between its
 * announcement and the clearing of the state. The last test lets showSummary place the cursor
 * instead of the fixture.
 */
#include "battle/defeat.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "battle/live_exchange.h"
#include "support/test_battle.h"

namespace tarnwick {
namespace {

using testing::KeysExhausted;
using testing::TestBattle;

// A battle just after its summary: the table has left the cursor on row 11.
class Defeat : public ::testing::Test {
 protected:
  void SetUp() override {
    t.setSide(1, 50, "CCSM", "Northmen");
    t.setSide(2, 50, "IOSN", "Southmen");
    t.state.exchangeCount = 6;
    t.state.subMeleeCount = 2;
    t.state.closeExchange = true;
    // Side 1 alone gets casualties and fighting troops, and side 2 alone a logged strength;
    // ClearsTheWholeStateAfterTheKey later expects zero for both sides.
    t.state.side(1).casualties = 12;
    t.state.side(1).fighting = 30;
    t.state.record(2).logStrength = 40;
    // Two empty lines follow from row 11, which is why the tests look for the announcement on row
    // 13.
    t.console.moveCursor(11, 1);
  }
  TestBattle t;
};

struct DefeatCase {
  const char* name;
  float strength1;
  float strength2;
  int defeated;  // 0: none
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is reported by its name.
void PrintTo(const DefeatCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DefeatCheck : public Defeat, public ::testing::WithParamInterface<DefeatCase> {};

TEST_P(DefeatCheck, AnnouncesTheFirstSideAtZero) {
  const DefeatCase& c = GetParam();
  t.state.side(1).strength = c.strength1;
  t.state.side(2).strength = c.strength2;
  t.state.printRecord = true;
  // Queued in every case: it must still be there without a defeat and be gone after one.
  t.type("q");

  const bool defeated = checkDefeat(t.battle);

  if (c.defeated == 0) {
    EXPECT_FALSE(defeated);
    // The record is switched on, so an empty printer shows that nothing is sent unless a side has
    // fallen.
    EXPECT_EQ(t.device.bytes, "");
    EXPECT_EQ(t.backend.keys.size(), 1u);  // no key was waited for
    EXPECT_EQ(t.row(13), "");
    EXPECT_EQ(t.console.screen().row(), 13);  // only the two empty lines
    EXPECT_EQ(t.state.side(1).strength, c.strength1);
    EXPECT_EQ(t.state.record(1).sideName, "Northmen");
    EXPECT_EQ(t.state.exchangeCount, 6);
    // One past the last side, the value a counter over sides 1 and 2 holds when it has run to its
    // end.
    EXPECT_EQ(t.state.sideIndex, 3);
    return;
  }
  const std::string line = "Side " + std::to_string(c.defeated) + " is defeated.";
  EXPECT_TRUE(defeated);
  EXPECT_EQ(t.device.bytes, line + "\r\n");
  EXPECT_EQ(t.row(11), "");
  EXPECT_EQ(t.row(12), "");
  EXPECT_EQ(t.row(13), line);
  EXPECT_EQ(t.row(14), "");
  EXPECT_EQ(t.row(15), "");
  EXPECT_EQ(t.row(16), "Strike any key to continue...");
  EXPECT_EQ(t.row(17), "");
  EXPECT_TRUE(t.backend.keys.empty());  // the key was taken
}

// Only a strength of exactly 0 counts as a defeat. With -3 against 0 side 1 is passed over and
// side 2 announced, which a test for "zero or less" would get wrong.
INSTANTIATE_TEST_SUITE_P(Defeat, DefeatCheck,
                         ::testing::Values(DefeatCase{"SideOneAlone", 0, 50, 1}, DefeatCase{"SideTwoAlone", 50, 0, 2},
                                           // Both at once: only side 1 is mentioned.
                                           DefeatCase{"BothAtOnce", 0, 0, 1},
                                           DefeatCase{"NegativeIsNoDefeat", -3, 50, 0},
                                           DefeatCase{"NegativeSideTwoIsNoDefeat", 50, -1, 0},
                                           DefeatCase{"NegativeBesideZero", -3, 0, 2},
                                           DefeatCase{"NeitherAtZero", 1, 1, 0}));

TEST_F(Defeat, ClearsTheWholeStateAfterTheKey) {
  t.state.side(2).strength = 0;
  t.state.printRecord = true;
  t.type("x");

  ASSERT_TRUE(checkDefeat(t.battle));

  const BattleState& st = t.state;
  for (int s : {1, 2}) {
    EXPECT_EQ(st.record(s).sideName, "");
    EXPECT_EQ(st.side(s).unitCode, "");
    EXPECT_EQ(st.side(s).strength, 0);
    EXPECT_EQ(st.side(s).casualties, 0);
    EXPECT_EQ(st.side(s).fighting, 0);
    EXPECT_EQ(st.record(s).logStrength, 0);
  }
  EXPECT_EQ(st.exchangeCount, 0);
  EXPECT_EQ(st.subMeleeCount, 0);
  EXPECT_FALSE(st.closeExchange);
  EXPECT_FALSE(st.printRecord);
  // The "x" that ended the wait is forgotten too, so the clearing comes after the key is read.
  EXPECT_EQ(st.lastKey, "");
  EXPECT_EQ(st.sideIndex, 0);
}

// Without a key the announcement stays on the screen and the state is kept.
TEST_F(Defeat, WaitsForAKeyBeforeClearing) {
  t.state.side(1).strength = 0;
  EXPECT_THROW(checkDefeat(t.battle), KeysExhausted);
  EXPECT_EQ(t.row(16), "Strike any key to continue...");
  EXPECT_EQ(t.state.record(1).sideName, "Northmen");
  EXPECT_EQ(t.state.exchangeCount, 6);
}

// The printer line comes first: when the printer fails, the screen has not
// yet shown the defeat.
TEST_F(Defeat, PrinterLineBeforeScreenLine) {
  t.state.side(1).strength = 0;
  t.state.printRecord = true;
  // The device fails at the first output, before the two empty lines and the announcement could
  // reach row 13.
  t.device.failAfter = 0;
  t.type("x");
  EXPECT_THROW(checkDefeat(t.battle), Fault);
  EXPECT_EQ(t.row(13), "");
  // The fault left the function before the wait, so the key is still queued.
  EXPECT_EQ(t.backend.keys.size(), 1u);
}

// The fixture leaves printRecord alone, so the defeat appears on the screen only.
TEST_F(Defeat, NoPrinterLineWithoutARecord) {
  t.state.side(1).strength = 0;
  t.type("x");
  EXPECT_TRUE(checkDefeat(t.battle));
  EXPECT_EQ(t.row(13), "Side 1 is defeated.");
  EXPECT_EQ(t.device.bytes, "");
}

// A size typed as 0 is defeated at the first check after a distant exchange,
// below the summary's table.
TEST(DefeatAfterSummary, SizeTypedAsZero) {
  TestBattle t;
  t.setSide(1, 100, "ICSN");
  t.setSide(2, 0, "ICSN");
  t.state.distantExchange = true;
  t.state.side(1).fighting = 100;
  t.state.side(1).attackPercent = 10;
  t.state.side(2).fighting = 0;
  // One key is enough for both calls: the summary must leave it for the defeat, or checkDefeat
  // would run out of keys.
  t.type("k");

  showSummary(t.battle);
  ASSERT_TRUE(checkDefeat(t.battle));

  // "Remaining: 100" is 14 characters, and 25 spaces bring the second side's figure to column 40.
  EXPECT_EQ(t.row(10), "Remaining: 100" + std::string(25, ' ') + "Remaining: 0");
  EXPECT_EQ(t.row(13), "Side 2 is defeated.");
  EXPECT_EQ(t.row(16), "Strike any key to continue...");
}

}  // namespace
}  // namespace tarnwick
