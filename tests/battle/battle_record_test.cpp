#include "battle/battle_record.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "battle/defeat.h"
#include "battle/live_exchange.h"
#include "support/test_battle.h"

namespace tarnwick {
namespace {

using testing::TestBattle;

std::string blanks(size_t n) { return std::string(n, ' '); }

struct HeadingCase {
  const char* name;
  std::string side1;
  std::string side2;
  std::string expected;
};

void PrintTo(const HeadingCase& c, std::ostream* os) { *os << c.name; }

class RecordHeading : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(RecordHeading, NamesAtColumnsElevenAndFortyFive) {
  const HeadingCase& c = GetParam();
  TestBattle t;
  t.setSide(1, 100, "ICSN", c.side1);
  t.setSide(2, 100, "ICSN", c.side2);
  printRecordHeading(t.battle);
  EXPECT_EQ(t.device.bytes, c.expected);
  EXPECT_EQ(t.printer.column(), 0);
}

const std::string k27(27, 'a');
const std::string k28(28, 'a');
const std::string k64(64, 'a');

INSTANTIATE_TEST_SUITE_P(
    BattleRecord, RecordHeading,
    ::testing::Values(
        HeadingCase{"Example", "Northmen", "Southmen",
                    blanks(10) + "Side 1:Northmen" + blanks(19) + "Side 2:Southmen\r\n"},
        // "Side 1:" and 27 characters end in column 44: no blank is needed.
        HeadingCase{"Name27", k27, "B", blanks(10) + "Side 1:" + k27 + "Side 2:B\r\n"},
        // 28 characters end in column 45: the tab starts a new line.
        HeadingCase{"Name28", k28, "B", blanks(10) + "Side 1:" + k28 + "\r\n" + blanks(44) + "Side 2:B\r\n"},
        // The name is an item of its own: too long for the 63 columns left
        // after "Side 1:", it starts a line of its own.
        HeadingCase{"Name64", k64, "B", blanks(10) + "Side 1:\r\n" + k64 + "\r\n" + blanks(44) + "Side 2:B\r\n"},
        HeadingCase{"EmptyNames", "", "", blanks(10) + "Side 1:" + blanks(27) + "Side 2:\r\n"}));

struct ExchangeLineCase {
  const char* name;
  float count;
  bool close;
  std::array<float, 8> logs;  // side 1 S, P, C, R, then side 2
  std::string expected;
};

void PrintTo(const ExchangeLineCase& c, std::ostream* os) { *os << c.name; }

class ExchangeLine : public ::testing::TestWithParam<ExchangeLineCase> {};

TEST_P(ExchangeLine, FromTheLogCopies) {
  const ExchangeLineCase& c = GetParam();
  TestBattle t;
  t.state.exchangeCount = c.count;
  t.state.closeExchange = c.close;
  t.state.distantExchange = !c.close;
  SideRecord& one = t.state.record(1);
  SideRecord& two = t.state.record(2);
  one.logStrength = c.logs[0];
  one.logPercent = c.logs[1];
  one.logCasualties = c.logs[2];
  one.logRemaining = c.logs[3];
  two.logStrength = c.logs[4];
  two.logPercent = c.logs[5];
  two.logCasualties = c.logs[6];
  two.logRemaining = c.logs[7];
  // The live fields must not be what is printed.
  for (int s = 1; s <= 2; ++s) {
    t.state.side(s).strength = 7777;
    t.state.side(s).attackPercent = 77;
    t.state.side(s).casualties = 777;
  }

  printExchangeRecord(t.battle);

  EXPECT_EQ(t.device.bytes, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    BattleRecord, ExchangeLine,
    ::testing::Values(
        ExchangeLineCase{"Example",
                         3,
                         true,
                         {100, 9.87f, 12, 88, 120, 10.04f, 10, 107},
                         "[ 3] Close |S  100 |P  9.9 |C   12 |R   88   |S  120 |P 10.0 |C   10 |R  107\r\n"},
        ExchangeLineCase{"Distant",
                         1,
                         false,
                         {1000, 12.5f, 0, 1000, 950, 0, 125, 825},
                         "[ 1] Open  |S 1000 |P 12.5 |C    0 |R 1000   |S  950 |P  0.0 |C  125 |R  825\r\n"},
        // A size typed as 12.5 is rounded half away from zero in its field.
        ExchangeLineCase{"TypedFraction",
                         1,
                         false,
                         {12.5f, 10, 1, 11, 40, 0, 1, 39},
                         "[ 1] Open  |S   13 |P 10.0 |C    1 |R   11   |S   40 |P  0.0 |C    1 |R   39\r\n"},
        // A strength of 100000 takes seven positions: the rest moves right by two.
        ExchangeLineCase{"WideStrength",
                         7,
                         false,
                         {100000, 0, 12, 99988, 2000, 0.6f, 0, 2000},
                         "[ 7] Open  |S%100000 |P  0.0 |C   12 |R99988   |S 2000 |P  0.6 |C    0 |R 2000\r\n"},
        ExchangeLineCase{"WidePercent",
                         12,
                         true,
                         {50, 10, 3, 47, 40, 1000, 40, 0},
                         "[12] Close |S   50 |P 10.0 |C    3 |R   47   |S   40 |P%1000.0 |C   40 |R    0\r\n"},
        // Two wide fields make the line 80 characters: the printer ends it
        // after the 80th, and the line end that follows leaves an empty line.
        ExchangeLineCase{"EightyCharacters",
                         8,
                         false,
                         {100000, 1234.5f, 0, 0, 0, 0, 0, 0},
                         "[ 8] Open  |S%100000 |P%1234.5 |C    0 |R    0   |S    0 |P  0.0 |C    0 |R    0\r\n\r\n"},
        // "[%100]" ends past column 5: the tab to column 6 starts a new line.
        ExchangeLineCase{
            "HundredthExchange",
            100,
            false,
            {10, 10, 0, 10, 5, 0, 5, 0},
            "[%100]\r\n" + blanks(5) + "Open  |S   10 |P 10.0 |C    0 |R   10   |S    5 |P  0.0 |C    5 |R    0\r\n"},
        ExchangeLineCase{
            "HundredAndFirstClose",
            101,
            true,
            {10, 10, 0, 10, 5, 0, 5, 0},
            "[%101]\r\n" + blanks(5) + "Close |S   10 |P 10.0 |C    0 |R   10   |S    5 |P  0.0 |C    5 |R    0\r\n"}));

TEST(BattleRecord, DefeatLine) {
  for (int side : {1, 2}) {
    TestBattle t;
    printDefeatLine(t.battle, side);
    EXPECT_EQ(t.device.bytes, "Side " + std::to_string(side) + " is defeated.\r\n");
  }
}

// A close exchange through the summary: the line carries what the screen showed.
TEST(BattleRecord, CloseExchangeFromTheSummary) {
  TestBattle t;
  t.state.printRecord = true;
  t.state.exchangeCount = 4;
  t.state.closeExchange = true;
  t.setSide(1, 200, "ICSN");
  t.setSide(2, 180, "IOSM");
  t.state.side(1).fighting = 150;
  t.state.side(1).attackPercent = 7.5f;  // side 2 loses 11.25
  t.state.side(2).fighting = 120;
  t.state.side(2).attackPercent = 10;  // side 1 loses 12

  showSummary(t.battle);

  EXPECT_EQ(t.device.bytes, "[ 5] Close |S  200 |P  7.5 |C   12 |R  188   |S  180 |P 10.0 |C   11 |R  168\r\n");
}

// A battle fought to a defeat with no record wanted leaves the printer untouched.
TEST(BattleRecord, NothingReachesThePrinterWithoutARecord) {
  TestBattle t;
  t.setSide(1, 10, "ICSN", "First");
  t.setSide(2, 10, "ICSN", "Second");
  t.state.distantExchange = true;
  t.state.side(1).fighting = 10;
  t.state.side(1).attackPercent = 100;
  t.state.side(2).fighting = 10;
  t.type("x");

  showSummary(t.battle);
  ASSERT_EQ(t.state.side(2).strength, 0);
  EXPECT_TRUE(checkDefeat(t.battle));

  EXPECT_EQ(t.device.bytes, "");
  EXPECT_EQ(t.printer.column(), 0);
}

// The summary's line and then the defeat line, one after the other.
TEST(BattleRecord, DefeatLineFollowsTheLastExchangeLine) {
  TestBattle t;
  t.state.printRecord = true;
  t.setSide(1, 10, "ICSN");
  t.setSide(2, 30, "ICSN");
  t.state.distantExchange = true;
  t.state.side(2).fighting = 30;
  t.state.side(2).attackPercent = 50;  // 15 against 10 engaged: capped at 10
  t.state.side(1).fighting = 10;
  t.type(" ");

  showSummary(t.battle);
  EXPECT_TRUE(checkDefeat(t.battle));

  EXPECT_EQ(t.device.bytes,
            "[ 1] Open  |S   10 |P  0.0 |C   10 |R    0   |S   30 |P 50.0 |C    0 |R   30\r\n"
            "Side 1 is defeated.\r\n");
}

TEST(BattleRecord, PrinterFaultEndsTheSummary) {
  TestBattle t;
  t.state.printRecord = true;
  t.state.distantExchange = true;
  t.setSide(1, 10, "ICSN");
  t.setSide(2, 10, "ICSN");
  t.device.failAfter = 0;
  t.device.failWith = FaultKind::DeviceTimeout;
  try {
    showSummary(t.battle);
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.kind(), FaultKind::DeviceTimeout);
  }
  EXPECT_EQ(t.device.bytes, "");
}

}  // namespace
}  // namespace tarnwick
