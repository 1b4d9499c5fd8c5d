#include "battle/force_setup.h"

#include <optional>
#include <string>

#include "battle/battle.h"
#include "campaign/campaign_format.h"
#include "campaign/force_recall.h"
#include "terminal/keys.h"

namespace tarnwick {

namespace {

struct Answer {
  char key;  // upper case; the lower case is accepted too
  // What goes into the unit code. It differs from the key in one case: Y for shielded is stored as
  // S.
  char letter;
  const char* echo;
};

struct Question {
  const char* text;
  Answer answers[3];
  // How many answers are in use; a two-way question leaves the third entry empty, and the loop
  // must not match against it.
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
// other key (special keys included) is ignored without a sign. With a
// `saved` letter (a force recalled from the campaign) its echo is shown
// where the answer's goes, and Enter keeps it.
char ask(Battle& b, const Question& q, char saved = 0) {
  Console& con = b.console;
  con.writeLine(q.text);
  const Answer* kept = nullptr;
  for (int i = 0; i < q.count; ++i)
    if (q.answers[i].letter == saved) kept = &q.answers[i];
  std::string hint;
  const int row = con.screen().row();
  if (kept != nullptr) {
    hint = std::string(kept->echo) + " (Enter keeps it)";
    con.writeText(hint);
    con.moveCursor(row, 1);
  }
  const Answer* taken = nullptr;
  ask(b, QuestionPlace::BeforeBattle, [&](const std::string& key) {
    if (kept != nullptr && key.size() == 1 && key[0] == keys::kEnter) taken = kept;
    for (int i = 0; i < q.count && taken == nullptr; ++i)
      if (isLetter(key, q.answers[i].key)) taken = &q.answers[i];
    return taken != nullptr;
  });
  std::string echo = taken->echo;
  if (hint.size() > echo.size()) echo += std::string(hint.size() - echo.size(), ' ');
  con.writeLine(echo);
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
  b.state.record(s).sideName = console.readText("", b.recall);
  // A force recalled from the campaign comes with its troops left and its
  // answers, each to be kept or changed.
  std::optional<CampaignForce> force;
  if (b.recall != nullptr) force = b.recall->chosen(b.state.record(s).sideName);
  const std::string saved = force && force->code.size() == 4 ? force->code : "";
  if (force) {
    b.state.side(s).strength = console.readNumber("Enter size of force       ->", campaign::plainText(force->left));
  } else {
    b.state.side(s).strength = console.readNumber("Enter size of force       ->");
  }
  auto savedLetter = [&](size_t i) { return saved.empty() ? '\0' : saved[i]; };

  // Letter by letter as the answers come; the first replaces whatever code
  // the side held.
  UnitCode& code = b.state.side(s).unitCode;
  code = UnitCode(std::string(1, ask(b, kType, savedLetter(0))));
  code.letters[1] = ask(b, kOrder, savedLetter(1));
  code.letters[2] = ask(b, kShield, savedLetter(2));
  code.letters[3] = ask(b, kArmour, savedLetter(3));
}

}  // namespace tarnwick
