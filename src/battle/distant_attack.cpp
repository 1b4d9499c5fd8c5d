#include "battle/distant_attack.h"

#include <initializer_list>
#include <string>

#include "battle/battle.h"
#include "battle/unit_letters.h"
#include "numbers/real_arithmetic.h"

namespace tarnwick {

namespace {

// Reads keys until one of `accepted` (one-character answers) arrives; any
// other key, a special key included, is ignored without a word.
const std::string& waitForOneOf(Battle& b, std::initializer_list<const char*> accepted) {
  return ask(b, QuestionPlace::InExchange, [&](const std::string& key) {
    for (const char* a : accepted)
      if (key == a) return true;
    return false;
  });
}

void addToPercent(Battle& b, float amount) {
  float& percent = b.state.side(b.state.sideIndex).attackPercent;
  percent = add(percent, amount);
}

}  // namespace

void distantAttack(Battle& b) {
  BattleState& s = b.state;
  Console& console = b.console;

  console.endLine();
  s.side(1).fighting = s.side(1).strength;
  s.side(2).fighting = s.side(2).strength;
  s.subMeleeCount = 0;
  s.closeExchange = false;
  s.distantExchange = true;

  console.writeLine("Attacker is [1 or 2]");
  const std::string attacker = waitForOneOf(b, {"1", "2"});
  console.writeText("Number ");
  console.writeText(attacker);
  console.writeLine(" attacks.");
  s.sideIndex = static_cast<int16_t>(attacker[0] - '0');
  s.side(opponentOf(s.sideIndex)).attackPercent = 0;

  console.writeLine("Is attack U)p to effective range, or B)etween effective and maximum?");
  const std::string& range = waitForOneOf(b, {"u", "U", "b", "B"});
  addToPercent(b, (range == "u" || range == "U") ? 10.0f : -5.0f);

  s.defenderSide = static_cast<float>(opponentOf(s.sideIndex));
  const std::string& target = s.side(static_cast<int>(s.defenderSide)).unitCode;

  // The target's letters pass through lastKey, as the answers do.
  s.lastKey = unitLetter(target, 2);
  if (s.lastKey == "C" || s.lastKey == "c") addToPercent(b, 10);
  if (s.lastKey == "O" || s.lastKey == "o") addToPercent(b, -5);

  s.lastKey = unitLetter(target, 4);
  if (s.lastKey == "U") addToPercent(b, 5);
  if (s.lastKey == "M") addToPercent(b, -5);
  if (s.lastKey == "P") addToPercent(b, -10);

  s.lastKey = unitLetter(target, 3);
  if (s.lastKey == "S") addToPercent(b, -5);
  if (s.lastKey == "N") console.beep();

  console.writeLine("Are attackers using favored weapon? (Y/N)");
  const std::string& weapon = waitForOneOf(b, {"y", "Y", "n", "N"});
  if (weapon == "y" || weapon == "Y")
    addToPercent(b, 5);
  else
    console.beep();

  const float r = b.random.draw();
  float& percent = s.side(s.sideIndex).attackPercent;
  percent = add(sub(percent, mul(r, 20.0f)), 10.0f);

  console.endLine();
}

}  // namespace tarnwick
