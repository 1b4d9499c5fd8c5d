#include "battle/summary.h"

#include "numbers/real_arithmetic.h"

namespace tarnwick {

namespace {

// Casualties never below 0 nor above the side's own engaged troops; a
// fraction of a casualty still counts as one. The final clamp keeps a
// negative `fighting` (a negative size typed at set-up) from turning the
// losses negative, which would make the side grow.
float boundCasualties(float casualties, float fighting) {
  if (casualties > 0 && casualties < 1) {
    casualties = 1;
  } else if (casualties < 0) {
    casualties = 0;
  }
  if (casualties > fighting) casualties = fighting;
  if (casualties < 0) casualties = 0;
  return casualties;
}

}  // namespace

float lossesFrom(float opponentFighting, float opponentPercent) {
  // The product first, then / 100.
  return divide(mul(opponentFighting, opponentPercent), 100);
}

SideLosses takeLosses(float strength, float fighting, float losses) {
  const float bounded = boundCasualties(losses, fighting);
  // The unrounded losses come off before rounding, so the remaining strength
  // can be one less than shown strength minus shown casualties.
  const float remaining = sub(strength, bounded);
  // Both are in range already, and rounding a value in range down gives a
  // whole number in range, never -0: nothing left to check.
  return {floorReal(bounded), floorReal(remaining)};
}

void settleCasualties(ExchangeWork& w) {
  SideWork& one = w.side(1);
  SideWork& two = w.side(2);
  // Each side's losses are caused by its opponent.
  const float losses1 = lossesFrom(two.fighting, two.attackPercent);
  const float losses2 = lossesFrom(one.fighting, one.attackPercent);
  const SideLosses settled1 = takeLosses(one.strength, one.fighting, losses1);
  const SideLosses settled2 = takeLosses(two.strength, two.fighting, losses2);
  one.casualties = settled1.casualties;
  one.strength = settled1.remaining;
  two.casualties = settled2.casualties;
  two.strength = settled2.remaining;
}

}  // namespace tarnwick
