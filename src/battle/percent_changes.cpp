#include "battle/percent_changes.h"

#include "battle/battle.h"
#include "battle/unit_letters.h"
#include "numbers/real_arithmetic.h"

namespace tarnwick {

void gain(Battle& b, int side, float amount) {
  float& percent = b.state.side(side).attackPercent;
  percent = add(percent, amount);
}

void giveNamed(Battle& b, Named answer, float amount) {
  for (int side = 1; side <= 2; ++side)
    if (names(answer, side)) gain(b, side, amount);
}

void rewardFewerLosses(Battle& b) {
  const BattleState& s = b.state;
  if (s.subMeleeCount > 2) {
    gain(b, 1, s.modifierBonus);
    gain(b, 2, s.modifierBonus);
  } else if (s.side(1).casualties > s.side(2).casualties) {
    gain(b, 2, s.modifierBonus);
  } else if (s.side(2).casualties > s.side(1).casualties) {
    gain(b, 1, s.modifierBonus);
  }
}

void shieldsCostTheirOpponents(Battle& b) {
  BattleState& s = b.state;
  s.modifierBonus = -10;
  if (hasLetter(s.side(1).unitCode, 3, 'S')) gain(b, 2, s.modifierBonus);
  if (hasLetter(s.side(2).unitCode, 3, 'S')) gain(b, 1, s.modifierBonus);
}

}  // namespace tarnwick
