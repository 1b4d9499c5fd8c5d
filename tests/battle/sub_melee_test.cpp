// A whole close exchange: frontage, the matchup's questions, armour and
// chance, and the count of sub-melees across exchanges.
#include "battle/live_exchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_battle.h"

namespace tarnwick {
namespace {

using testing::TestBattle;

// Each exchange as the driver starts it, on a cleared screen.
void startExchange(TestBattle& t, float kind) {
  t.console.clearScreen();
  t.startExchange(kind);
}

TEST(SubMelee, MountedSidesFromFrontageToFinalPercents) {
  // 100 close cavalry (column 200) against 80 wagons (column 320): side 2
  // fights with 200 x 80 / 320 = 50 at 50 x 100 / 100 = 50. Then the
  // questions give 180 and 70, and armour and chance 19.5 and 5.25.
  TestBattle t;
  t.setSide(1, 100, "CCSM");
  t.setSide(2, 80, "WONU");
  t.state.side(1).casualties = 5;
  t.state.side(2).casualties = 8;
  startExchange(t, 100);
  t.type("1b2bn");
  t.random.queueDraws({0.5f, 0.25f, 0.125f, 0.75f});
  subMelee(t.battle);

  EXPECT_EQ(t.state.side(1).fighting, 100);
  EXPECT_EQ(t.state.side(2).fighting, 50);
  EXPECT_EQ(t.state.side(1).attackPercent, 19.5f);
  EXPECT_EQ(t.state.side(2).attackPercent, 5.25f);
  EXPECT_TRUE(t.backend.keys.empty());

  // The last prompt's line end on row 24 scrolled the screen up by one.
  const std::vector<std::string> expected = {
      "",
      "",
      "Unit 1 .",
      "Base size 20 , column size 200 .",
      "Unit 2 .",
      "Base size 40 , column size 320 .",
      "",
      "Unit 1 .",
      "Total 100 .",
      "Fighting 100 .",
      "Base percent 100",
      "",
      "Unit 2 .",
      "Total 80 .",
      "Fighting 50 .",
      "Base percent 50",
      "",
      "Enter unit [1,2,B,N] with...",
      "Wag/Cav vs. Wag/Cav",
      "Long Spear ->",
      "Charge bonus ->",
      "General with unit ->",
      "Attacking rear ->",
      "",
  };
  const auto rows = t.rows();
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i + 1;
}

TEST(SubMelee, EmptySideFightsWithNobodyAndRaisesNoFault) {
  // Side 1 of 0 cavalry: nobody fights on either side and side 2's base
  // percent is 0. Mounted side 1 and infantry side 2, both close and
  // shielded: each -10; then mail on both sides -10 each; draws 0.
  TestBattle t;
  t.setSide(1, 0, "CCSM");
  t.setSide(2, 100, "ICSM");
  startExchange(t, 100);
  t.type("NNNN");
  t.random.queueDraws({0, 0, 0, 0});
  EXPECT_NO_THROW(subMelee(t.battle));
  EXPECT_EQ(t.state.side(1).fighting, 0);
  EXPECT_EQ(t.state.side(2).fighting, 0);
  EXPECT_EQ(t.state.side(1).attackPercent, (100 - 10 - 10) / 10.0f);
  EXPECT_EQ(t.state.side(2).attackPercent, (0 - 10 - 10) / 10.0f);
}

TEST(SubMelee, DistantExchangeStartsTheCountAgain) {
  TestBattle t;
  t.setSide(1, 100, "ICNU");
  t.setSide(2, 100, "ICNU");
  t.random.queueDraws({0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0});

  startExchange(t, 100);
  t.type("NNNN");  // first sub-melee: four questions, the charge included
  subMelee(t.battle);
  EXPECT_EQ(t.state.subMeleeCount, 1);

  startExchange(t, 100);
  t.type("NNN");  // later: no charge question
  subMelee(t.battle);
  EXPECT_EQ(t.state.subMeleeCount, 2);
  EXPECT_EQ(t.row(1), "Close combat simulation, sub-melee 2 .");

  startExchange(t, 10);
  t.type("1UY");
  distantAttack(t.battle);
  EXPECT_EQ(t.state.subMeleeCount, 0);

  startExchange(t, 100);
  t.type("1NNN");  // a first sub-melee again: its charge question is back
  subMelee(t.battle);
  EXPECT_EQ(t.state.subMeleeCount, 1);
  // Four prompts from row 21 on: the last line end scrolled them up by one.
  EXPECT_EQ(t.row(20), "Pike or long Spear ->");
  EXPECT_EQ(t.row(21), "Charge ->");
  EXPECT_TRUE(t.backend.keys.empty());
  // Spear side 1 in a first sub-melee: +30 and side 2 -20; unarmoured +10.
  EXPECT_EQ(t.state.side(1).attackPercent, 14);
  EXPECT_EQ(t.state.side(2).attackPercent, 9);
}

}  // namespace
}  // namespace tarnwick
