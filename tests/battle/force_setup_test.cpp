// The set-up dialogue of one side: name, size and the four single-key
// questions that build the unit code.
#include "battle/force_setup.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_battle.h"
#include "terminal/keys.h"

namespace tarnwick {
namespace {

using testing::TestBattle;

// Wrong keys are placed before each of the four single-key answers, among them letters that are
// valid at another question, such as "i" at the order question. None may leave a trace on the
// screen or sound the bell.
TEST(ForceSetup, DialogueOfSide1RowByRowIgnoringOtherKeys) {
  TestBattle t;
  t.type("Romans\r500\r");
  t.type("xY\r1");  // not a type
  t.press(keys::special(keys::kF1));
  t.type("c");
  t.type("iIs");  // not an order
  t.press(keys::special(keys::kLeft));
  t.type("c");
  t.type("cCsS");  // not a shield answer
  t.type("y");
  t.type("xX ");                        // not an armour
  // The string is built from a count because a literal starting with a null character would be
  // taken as empty.
  t.press(std::string(1, '\0') + 'M');  // a special key is no letter
  t.type("m");
  setUpForce(t.battle, 1);

  std::vector<std::string> expected = {
      "",
      "",
      "Name side 1               ->? Romans",
      "Enter size of force       ->? 500",
      "Enter type [C)avalry, I)nfantry, W)agons]",
      "Cavalry",
      "Is the unit C)lose or O)pen order?",
      "Close",
      "Is the unit shielded? (Y/N)",
      "Shielded",
      "Is the unit U)namored, in M)ail armor or P)late armor.",
      "Mail",
  };
  // Padding with empty rows makes the comparison cover the whole screen, so stray output below the
  // dialogue fails as well.
  expected.resize(Screen::kRows);
  EXPECT_EQ(t.rows(), expected);
  EXPECT_EQ(t.console.screen().row(), 13);
  EXPECT_EQ(t.console.screen().column(), 1);
  EXPECT_TRUE(t.backend.bellTimes.empty());
  EXPECT_TRUE(t.backend.keys.empty());

  const SideWork& side = t.state.side(1);
  EXPECT_EQ(t.state.record(1).sideName, "Romans");
  EXPECT_EQ(side.strength, 500);
  // The code is stored in upper case although "c" and "m" were typed, while lastKey keeps the key
  // as it came.
  EXPECT_EQ(side.unitCode, "CCSM");
  EXPECT_EQ(t.state.lastKey, "m");
  EXPECT_EQ(t.state.record(2).sideName, "");
}

struct Answers {
  std::string keys;  // one key per question
  // The letters stand for type, order, shield and armour. The shield answer is translated: Y is
  // stored as S, while N stays N.
  std::string unitCode;
  std::vector<std::string> echoes;
};

void PrintTo(const Answers& a, std::ostream* os) { *os << a.keys; }

class UnitCode : public ::testing::TestWithParam<Answers> {};

TEST_P(UnitCode, IsFourUpperCaseLettersWithTheirEchoes) {
  const Answers& a = GetParam();
  TestBattle t;
  // Five letters, so that appending to the old code or overwriting only its first four would show.
  t.state.side(2).unitCode = "ICSMX";  // whatever it held is replaced
  t.type("Gauls\r10\r" + a.keys);
  setUpForce(t.battle, 2);
  EXPECT_EQ(t.state.side(2).unitCode, a.unitCode);
  EXPECT_EQ(t.row(3), "Name side 2               ->? Gauls");
  // Each question takes a row and its echo the next, so the echoes fall on rows 6, 8, 10 and 12.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.row(6 + 2 * i), a.echoes[i]) << "question " << i + 1;
  EXPECT_EQ(t.state.side(1).unitCode, "");
}

INSTANTIATE_TEST_SUITE_P(Keys, UnitCode,
                         ::testing::Values(Answers{"ccym", "CCSM", {"Cavalry", "Close", "Shielded", "Mail"}},
                                           Answers{"CCYM", "CCSM", {"Cavalry", "Close", "Shielded", "Mail"}},
                                           Answers{"iOnu", "IONU", {"Infantry", "Open", "Unshielded", "Unarmored"}},
                                           Answers{"IoNU", "IONU", {"Infantry", "Open", "Unshielded", "Unarmored"}},
                                           Answers{"wcYp", "WCSP", {"Wagon or Chariot", "Close", "Shielded", "Plate"}},
                                           Answers{
                                               "WONP", "WONP", {"Wagon or Chariot", "Open", "Unshielded", "Plate"}}));

// Sizes are stored as typed: zero, negative and fractional included.
struct SizeCase {
  std::string typed;
  float strength;
};

// The quotes keep the case with nothing typed visible in a failure report.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class ForceSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ForceSize, IsStoredAsTyped) {
  TestBattle t;
  // The letters after the size only answer the remaining questions so that the dialogue can end.
  t.type("Romans\r" + GetParam().typed + "\rioyu");
  setUpForce(t.battle, 1);
  EXPECT_EQ(t.state.side(1).strength, GetParam().strength);
}

// An empty line counts as 0, an exponent is accepted, and the &H prefix reads hexadecimal, so &H10
// is 16.
INSTANTIATE_TEST_SUITE_P(Values, ForceSize,
                         ::testing::Values(SizeCase{"0", 0}, SizeCase{"-5", -5}, SizeCase{"12.5", 12.5f},
                                           SizeCase{"", 0}, SizeCase{"1e3", 1000}, SizeCase{"&H10", 16}));

// An unquoted comma splits the input into two values, which is refused; inside quotes it belongs
// to the name, and the quotes are not stored. After a refusal the name is asked with a bare "? ",
// but the size with its full prompt.
TEST(ForceSetup, RefusedNameAndSizeAreAskedAgain) {
  TestBattle t;
  t.type("Smith, J\r\"Smith, J\"\r1,000\r250\rioyu");
  setUpForce(t.battle, 1);
  EXPECT_EQ(t.row(3), "Name side 1               ->? Smith, J");
  EXPECT_EQ(t.row(4), "?Redo from start");
  EXPECT_EQ(t.row(5), "? \"Smith, J\"");
  EXPECT_EQ(t.row(6), "Enter size of force       ->? 1,000");
  EXPECT_EQ(t.row(7), "?Redo from start");
  EXPECT_EQ(t.row(8), "Enter size of force       ->? 250");
  // Each refusal costs two rows, so the type question stands on row 9 instead of row 5.
  EXPECT_EQ(t.row(9), "Enter type [C)avalry, I)nfantry, W)agons]");
  EXPECT_EQ(t.state.record(1).sideName, "Smith, J");
  EXPECT_EQ(t.state.side(1).strength, 250);
  EXPECT_EQ(t.state.side(1).unitCode, "IOSU");
}

}  // namespace
}  // namespace tarnwick
