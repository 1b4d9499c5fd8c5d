#include "battle/force_setup.h"

#include <string>

#include "battle/battle.h"

namespace tarnwick {

namespace {

struct Answer {
  char key;  // upper case; the lower case is accepted too
  char letter;
  const char* echo;
};

struct Question {
  const char* text;
  Answer answers[3];
  int count;
};

constexpr Question kType{"Enter type [C)avalry, I)nfantry, W)agons]",
                         {{'C', 'C', "Cavalry"}, {'I', 'I', "Infantry"}, {'W', 'W', "Wagon or Chariot"}},
                         3};
constexpr Question kOrder{"Is the unit C)lose or O)pen order?", {{'C', 'C', "Close"}, {'O', 'O', "Open"}}, 2};
constexpr Question kShield{"Is the unit shielded? (Y/N)", {{'Y', 'S', "Shielded"}, {'N', 'N', "Unshielded"}}, 2};
constexpr Question kArmour{"Is the unit U)namored, in M)ail armor or P)late armor.",
                           {{'U', 'U', "Unarmored"}, {'M', 'M', "Mail"}, {'P', 'P', "Plate"}},
                           3};

// Writes the question once, then reads keys until one it accepts comes; any
// other key (special keys included) is ignored without a sign.
char ask(Battle& b, const Question& q) {
  b.console.writeLine(q.text);
  const Answer* taken = nullptr;
  ask(b, QuestionPlace::BeforeBattle, [&](const std::string& key) {
    for (int i = 0; i < q.count && taken == nullptr; ++i)
      if (isLetter(key, q.answers[i].key)) taken = &q.answers[i];
    return taken != nullptr;
  });
  b.console.writeLine(taken->echo);
  return taken->letter;
}

}  // namespace

void setUpForce(Battle& b, int s) {
  Console& console = b.console;

  console.endLine();
  console.endLine();
  console.writeText("Name side");
  console.writeNumber(static_cast<float>(s));
  console.writeText("              ->");
  b.state.record(s).sideName = console.readText("");
  b.state.side(s).strength = console.readNumber("Enter size of force       ->");

  // Letter by letter as the answers come; the first replaces whatever code
  // the side held.
  UnitCode& code = b.state.side(s).unitCode;
  code = UnitCode(std::string(1, ask(b, kType)));
  code.letters[1] = ask(b, kOrder);
  code.letters[2] = ask(b, kShield);
  code.letters[3] = ask(b, kArmour);
}

}  // namespace tarnwick
