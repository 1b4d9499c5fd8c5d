#pragma once

#include "battle/exchange.h"

namespace tarnwick {

// Armour against the opponent's percent, four draws of chance, then the
// division by 10 into the final percentages.
void armourAndChance(ExchangeWork& w, const Draws& draws);
// Its parts: the armour of armourSide on its opponent's percent; one
// side's variation by two draws (on the working scale, before the / 10).
void armourAgainst(ExchangeWork& w, int armourSide);
float varied(float percent, float r1, float r2);
// The working scale of 100 down to the percentage of the engaged enemy.
float finalScale(float working);
}  // namespace tarnwick
