/*
 * Pins down how the battle's state is reached and how unit codes are stored, without playing a
 * battle. Writes go in through one view and are read back through another, which shows that both
 * share the same storage. Each test builds its own objects, so their order does not matter.
 */
#include "battle/battle_state.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace tarnwick {
namespace {

TEST(BattleState, ASideOtherThanOneOrTwoIsAProgrammingError) {
  BattleState state;
  // A const view of the same object, so that the const overloads are tested too.
  const BattleState& seen = state;
  for (int s : {0, 3, -1}) {
    EXPECT_THROW(state.side(s), std::invalid_argument) << s;
    EXPECT_THROW(seen.side(s), std::invalid_argument) << s;
    EXPECT_THROW(state.record(s), std::invalid_argument) << s;
    EXPECT_THROW(seen.record(s), std::invalid_argument) << s;
  }
  state.record(2).sideName = "Nordmark";
  EXPECT_EQ(seen.record(2).sideName, "Nordmark");
  // Equal addresses prove that the accessor returns no copy and that side 1 is element 1, not
  // element 0.
  EXPECT_EQ(&seen.side(1), &state.sides[1]);
}

// The arithmetic is handed the state itself: what it writes through its
// own view is the battle's figure.
TEST(BattleState, TheArithmeticsFiguresAreTheStatesOwn) {
  BattleState state;
  ExchangeWork& figures = state;
  figures.side(2).strength = 640;
  figures.subMeleeCount = 3;
  EXPECT_EQ(state.side(2).strength, 640);
  EXPECT_EQ(state.subMeleeCount, 3);
}

struct CodeCase {
  const char* text;
  const char* kept;  // as text() gives it back
  char order;        // letter 2, 0 where there is none
};

TEST(UnitCodeLetters, KeepsAtMostFourLettersAndAShortCodeMatchesNoLetter) {
  const CodeCase cases[] = {
      {"ICSM", "ICSM", 'C'},
      {"ICSMX", "ICSM", 'C'},
      {"W", "W", 0},
      {"", "", 0},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.text);
    const UnitCode code(c.text);
    EXPECT_EQ(code.text(), c.kept);
    EXPECT_EQ(code, c.kept);
    EXPECT_EQ(code.empty(), c.kept[0] == 0);
    // Letters count from 1: "ICSMX" gives "C" here, while "W" has no second letter and gives an
    // empty string.
    EXPECT_EQ(code.letter(2), c.order == 0 ? "" : std::string(1, c.order));
    if (c.order != 0) {
      EXPECT_TRUE(code.has(2, c.order));
    }
    EXPECT_FALSE(code.has(2, 'Z'));
    std::ostringstream shown;
    shown << code;
    EXPECT_EQ(shown.str(), c.kept);
  }
  // Positions outside 1 to 4 yield an empty string, where a bad side number throws.
  EXPECT_EQ(UnitCode("ICSM").letter(0), "");
  EXPECT_EQ(UnitCode("ICSM").letter(5), "");
}

}  // namespace
}  // namespace tarnwick
