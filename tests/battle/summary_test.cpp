#include "battle/summary.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "battle/live_exchange.h"
#include "support/test_battle.h"
#include "system/fault.h"

namespace tarnwick {
namespace {

using testing::TestBattle;

// A row with `left` from column 1 and `right` from column 40.
std::string twoColumns(const std::string& left, const std::string& right) {
  return left + std::string(39 - left.size(), ' ') + right;
}

struct CasualtyCase {
  const char* name;
  float opponentFighting;
  float opponentPercent;  // with the opponent's fighting, gives the computed losses
  float ownFighting;
  float ownStrength;
  float shownCasualties;
  float remaining;
};

void PrintTo(const CasualtyCase& c, std::ostream* os) { *os << c.name; }

// Each case is run twice, once with side 1 and once with side 2 suffering,
// so a swapped side shows up.
class CasualtyBounds : public ::testing::TestWithParam<std::tuple<CasualtyCase, int>> {};

TEST_P(CasualtyBounds, BoundedTakenOffUnroundedThenRoundedDown) {
  const auto& [c, sufferer] = GetParam();
  const int other = opponentOf(sufferer);
  TestBattle t;
  t.setSide(sufferer, c.ownStrength, "ICSN");
  t.setSide(other, 5000, "ICSN");
  t.state.side(sufferer).fighting = c.ownFighting;
  t.state.side(sufferer).attackPercent = 0;
  t.state.side(other).fighting = c.opponentFighting;
  t.state.side(other).attackPercent = c.opponentPercent;

  showSummary(t.battle);

  const SideWork& s = t.state.side(sufferer);
  const SideRecord& shown = t.state.record(sufferer);
  EXPECT_EQ(s.casualties, c.shownCasualties);
  EXPECT_EQ(s.strength, c.remaining);
  EXPECT_EQ(shown.logCasualties, c.shownCasualties);
  EXPECT_EQ(shown.logRemaining, c.remaining);
  EXPECT_EQ(shown.logStrength, c.ownStrength);
  // The attacker's percentage was 0: it loses nothing.
  EXPECT_EQ(t.state.side(other).casualties, 0);
  EXPECT_EQ(t.state.side(other).strength, 5000);
}

INSTANTIATE_TEST_SUITE_P(
    Summary, CasualtyBounds,
    ::testing::Combine(::testing::Values(
                           // name, opp. fighting, opp. percent, own fighting, own strength, casualties, remaining
                           CasualtyCase{"FractionBecomesOne", 100, 0.3f, 100, 100, 1, 99},
                           CasualtyCase{"ZeroStaysZero", 100, 0, 100, 100, 0, 100},
                           CasualtyCase{"NegativeBecomesZero", 100, -4, 100, 100, 0, 100},
                           CasualtyCase{"CappedAtOwnFighting", 1000, 25, 200, 300, 200, 100},
                           // 0.3 -> 1 -> cut back to 0.5: shown as 0, strength 99.5 -> 99.
                           CasualtyCase{"HalfATroopEngaged", 100, 0.3f, 0.5f, 100, 0, 99},
                           // 2.5 comes off before rounding: 97.5 -> 97, not 100 - 2.
                           CasualtyCase{"UnroundedLossComesOff", 100, 2.5f, 100, 100, 2, 97},
                           CasualtyCase{"TypedFractionRoundedDown", 100, 0, 12.5f, 12.5f, 0, 12},
                           // A negative size typed at set-up: the cap would make the losses
                           // -10 and the side grow back to 0; it loses nothing instead.
                           CasualtyCase{"NegativeFightingGivesNoGain", 100, 5, -10, -10, 0, -10},
                           CasualtyCase{"NegativeFightingFraction", 100, 0.3f, -10, -10, 0, -10},
                           // A negative strength is rounded down too: -10.5 -> -11.
                           CasualtyCase{"NegativeStrengthRoundedDown", 100, 0, 0, -10.5f, 0, -11}),
                       ::testing::Values(1, 2)));

// Both sides hit each other; each one's losses come from the other's
// fighting and percent.
TEST(Summary, EachSideSuffersFromItsOpponent) {
  TestBattle t;
  t.setSide(1, 200, "ICSN");
  t.setSide(2, 180, "ICSN");
  t.state.side(1).fighting = 150;
  t.state.side(1).attackPercent = 7.5f;  // 150 x 7.5 / 100 = 11.25 for side 2
  t.state.side(2).fighting = 120;
  t.state.side(2).attackPercent = 10;  // 120 x 10 / 100 = 12 for side 1

  showSummary(t.battle);

  EXPECT_EQ(t.state.side(1).casualties, 12);
  EXPECT_EQ(t.state.side(1).strength, 188);
  EXPECT_EQ(t.state.side(2).casualties, 11);
  EXPECT_EQ(t.state.side(2).strength, 168);  // 180 - 11.25 = 168.75
  EXPECT_EQ(t.state.sideIndex, 3);
}

// A distant exchange: side 1 shot with 12.5 percent at side 2, whose
// percentage is 0.
class DistantSummary : public ::testing::Test {
 protected:
  void SetUp() override {
    t.setSide(1, 1000, "CCSM");
    t.setSide(2, 950, "IOSN");
    t.state.side(1).fighting = 1000;
    t.state.side(1).attackPercent = 12.5f;
    t.state.side(2).fighting = 950;
    t.state.side(2).attackPercent = 0;
    t.state.distantExchange = true;
  }
  TestBattle t;
};

TEST_F(DistantSummary, ScreenRowByRow) {
  t.state.exchangeCount = 3;
  t.console.writeLine("left over from the exchange");

  showSummary(t.battle);

  const std::vector<std::string> expected = {
      "Summary of Melee 4",
      "",
      "",
      twoColumns("Side one", "Side two"),
      twoColumns("--------", "--------"),
      "",
      twoColumns("Strength: 1000", "Strength: 950"),
      twoColumns("Percent: 12.5", "Percent: 0"),
      twoColumns("Casualties: 0", "Casualties: 125"),  // 1000 x 12.5 / 100
      twoColumns("Remaining: 1000", "Remaining: 825"),
  };
  const auto rows = t.rows();
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(rows[r], expected[r]) << "row " << r + 1;
  for (size_t r = expected.size(); r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << "row " << r + 1;
  EXPECT_EQ(t.console.screen().at(7, 40), 'S');
  EXPECT_EQ(t.console.screen().at(7, 39), ' ');
  // The table ends with the cursor at the start of row 11.
  EXPECT_EQ(t.console.screen().row(), 11);
  EXPECT_EQ(t.console.screen().column(), 1);
  EXPECT_EQ(t.backend.bellTimes.size(), 1u);
  EXPECT_EQ(t.state.exchangeCount, 4);
}

// A 40-column screen: a block a side under its name, figures as the wide
// table shows them (strength and percent as the exchange left them), no
// line wrapped, the record's copies the same.
TEST(Summary, NarrowScreenShowsABlockASideWithinFortyColumns) {
  TestBattle t(40);
  t.setSide(1, -1234567, "ICSN");  // the widest strength there is
  t.setSide(2, 950, "IOSN");
  t.state.side(1).fighting = 1000;
  t.state.side(1).attackPercent = 2.0f / 3.0f;  // 1000 x .6666667 / 100 = 6.67 for side 2
  t.state.side(2).fighting = 950;
  t.state.side(2).attackPercent = 10;  // 95 for side 1
  t.state.exchangeCount = 11;
  t.console.writeLine("left over from the exchange");

  showSummary(t.battle);

  const std::vector<std::string> expected = {
      "Summary of Melee 12", "", "Side one", "--------", "Strength:-1234567", "Percent: .6666667", "Casualties: 95",
      "Remaining:-1234662",  "", "Side two", "--------", "Strength: 950",     "Percent: 10",       "Casualties: 6",
      "Remaining: 943",
  };
  const auto rows = t.rows();
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(rows[r], expected[r]) << "row " << r + 1;
  for (size_t r = expected.size(); r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << "row " << r + 1;
  EXPECT_EQ(t.console.screen().row(), 16);
  EXPECT_EQ(t.console.screen().column(), 1);
  EXPECT_EQ(t.state.record(1).logStrength, -1234567);
  EXPECT_EQ(t.state.record(2).logPercent, 10);
  EXPECT_EQ(t.state.record(2).logCasualties, 6);
  EXPECT_EQ(t.state.record(1).logRemaining, -1234662);
}

// Losses that overflow fault between the percent rows and the casualty
// rows: at either width the summary ends with the rows before on the screen.
TEST(Summary, AFaultInTheLossesLeavesTheRowsBeforeItAtEitherWidth) {
  for (int width : {80, 40}) {
    SCOPED_TRACE(width);
    TestBattle t(width);
    t.setSide(1, 1000, "ICSN");
    t.setSide(2, 3e38f, "IOSN");
    t.state.side(1).fighting = 1000;
    t.state.side(2).fighting = 3e38f;
    t.state.side(2).attackPercent = 100;
    EXPECT_THROW(showSummary(t.battle), Fault);
    std::string screen;
    for (const std::string& row : t.rows()) screen += row + '\n';
    for (const char* label : {"Strength:", "Percent:"}) {
      const size_t first = screen.find(label);
      ASSERT_NE(first, std::string::npos) << label << " in\n" << screen;
      EXPECT_NE(screen.find(label, first + 1), std::string::npos) << "both sides' " << label << " in\n" << screen;
    }
    EXPECT_EQ(screen.find("Casualties:"), std::string::npos) << screen;
  }
}

TEST_F(DistantSummary, LogCopiesHoldWhatTheScreenShowed) {
  showSummary(t.battle);

  const SideRecord& one = t.state.record(1);
  const SideRecord& two = t.state.record(2);
  EXPECT_EQ(one.logStrength, 1000);
  EXPECT_EQ(one.logPercent, 12.5f);
  EXPECT_EQ(one.logCasualties, 0);
  EXPECT_EQ(one.logRemaining, 1000);
  EXPECT_EQ(two.logStrength, 950);
  EXPECT_EQ(two.logPercent, 0);
  EXPECT_EQ(two.logCasualties, 125);
  EXPECT_EQ(two.logRemaining, 825);
  EXPECT_EQ(t.state.exchangeCount, 1);
}

TEST_F(DistantSummary, PrintsTheExchangeLineOnlyWithARecord) {
  showSummary(t.battle);
  EXPECT_EQ(t.device.bytes, "");

  t.state.printRecord = true;
  t.setSide(1, 1000, "CCSM");
  t.setSide(2, 950, "IOSN");
  showSummary(t.battle);
  EXPECT_EQ(t.device.bytes, "[ 2] Open  |S 1000 |P 12.5 |C    0 |R 1000   |S  950 |P  0.0 |C  125 |R  825\r\n");
}

// Values are written in the number format, sign position and all, and the
// widest of them still leaves the right column at 40.
TEST(Summary, ValuesInTheNumberFormat) {
  TestBattle t;
  t.setSide(1, -1234567, "ICSN");  // "Strength:-1234567 " ends in column 18
  t.setSide(2, 0.0001234f, "ICSN");
  t.state.side(1).attackPercent = 2.0f / 3.0f;
  showSummary(t.battle);
  EXPECT_EQ(t.row(7), twoColumns("Strength:-1234567", "Strength: .0001234"));
  EXPECT_EQ(t.row(8), twoColumns("Percent: .6666667", "Percent: 0"));
}

}  // namespace
}  // namespace tarnwick
