#pragma once

#include "battle/exchange.h"

namespace tarnwick {
struct Battle;

// Armour against the opponent's percent, four draws of chance, then the
// division by 10 into the final percentages.
void armourAndChance(ExchangeWork& w, const Draws& draws);
void applyArmourAndChance(Battle& b);
}  // namespace tarnwick
