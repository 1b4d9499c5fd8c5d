#include "battle/infantry_versus_infantry.h"

#include <string>

#include "battle/battle.h"
#include "battle/matchup.h"
#include "battle/percent_changes.h"
#include "battle/unit_letters.h"

namespace tarnwick {

namespace {

void giveOpponentsOfNamed(Battle& b, Named answer, float amount) {
  for (int side = 1; side <= 2; ++side)
    if (names(answer, side)) gain(b, opponentOf(side), amount);
}

}  // namespace

void askInfantryVersusInfantry(Battle& b) {
  BattleState& s = b.state;
  const bool first = s.subMeleeCount == 1;
  const std::string& code1 = s.side(1).unitCode;
  const std::string& code2 = s.side(2).unitCode;

  // The bonus to every side named comes first, then the penalty to every
  // named side's opponent.
  Named answer = askModifier(b, "Pike or long Spear ->", true);
  s.modifierBonus = first ? 30 : 15;
  giveNamed(b, answer, s.modifierBonus);
  s.modifierBonus = first ? -20 : -10;
  giveOpponentsOfNamed(b, answer, s.modifierBonus);

  // Only in the first sub-melee, and the first key is the answer whatever
  // it is. The side named gains nothing itself; its opponent loses 10.
  if (first) {
    b.console.writeLine("Charge ->");
    const std::string& key = ask(b, QuestionPlace::InExchange, anyKey);
    s.modifierBonus = -10;
    if (key == "1" || key == "B" || key == "b") gain(b, 2, s.modifierBonus);
    if (key == "2" || key == "B" || key == "b") gain(b, 1, s.modifierBonus);
  }

  const bool close1 = hasLetter(code1, 2, 'C'), open1 = hasLetter(code1, 2, 'O');
  const bool close2 = hasLetter(code2, 2, 'C'), open2 = hasLetter(code2, 2, 'O');
  s.modifierBonus = first ? 20 : 15;
  if (close1 && open2) gain(b, 1, s.modifierBonus);
  if (close2 && open1) gain(b, 2, s.modifierBonus);
  s.modifierBonus = first ? 30 : -30;
  if (open1 && open2) {
    gain(b, 1, s.modifierBonus);
    gain(b, 2, s.modifierBonus);
  }

  s.modifierBonus = 20;
  rewardFewerLosses(b);

  s.modifierBonus = 10;
  giveNamed(b, askModifier(b, "General with unit ->", true), s.modifierBonus);

  shieldsCostTheirOpponents(b);

  s.modifierBonus = first ? 20 : 10;
  giveNamed(b, askModifier(b, "Attacking rear ->", false), s.modifierBonus);
}

}  // namespace tarnwick
