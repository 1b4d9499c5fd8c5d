#include "battle/armour_and_chance.h"

#include "numbers/real_arithmetic.h"

namespace tarnwick {

void armourAgainst(ExchangeWork& w, int armourSide) {
  float& percent = w.side(opponentOf(armourSide)).attackPercent;
  const SideWork& side = w.side(armourSide);
  if (side.has(4, 'U'))
    percent = addWhole(percent, 10.0f);
  else if (side.has(4, 'M'))
    percent = addWhole(percent, -10.0f);
  else
    percent = addWhole(percent, -20.0f);
}

float varied(float percent, float r1, float r2) { return add(sub(percent, mul(r1, 20.0f)), mul(r2, 10.0f)); }

float finalScale(float working) { return divide(working, 10.0f); }

void armourAndChance(ExchangeWork& w, const Draws& draws) {
  // A side's armour acts on its opponent's percent; side 2's percent is
  // therefore varied first and takes the first two draws.
  for (int armourSide = 1; armourSide <= 2; ++armourSide) {
    armourAgainst(w, armourSide);
    float& percent = w.side(opponentOf(armourSide)).attackPercent;
    percent = varied(percent, draws.r[2 * (armourSide - 1)], draws.r[2 * (armourSide - 1) + 1]);
  }

  // Only after both variations.
  w.side(1).attackPercent = finalScale(w.side(1).attackPercent);
  w.side(2).attackPercent = finalScale(w.side(2).attackPercent);
}

}  // namespace tarnwick
