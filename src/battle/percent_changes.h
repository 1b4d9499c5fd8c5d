// The changes to the two attack percents that the question blocks share.
#pragma once

#include "battle/exchange.h"
#include "battle/exchange_answers.h"

namespace tarnwick {

bool names(SideAnswer answer, int side);
// Adds amount (negative to take away) to the side's attack percent.
void gain(ExchangeWork& w, int side, float amount);
// Gives amount to each side the answer names.
void giveNamed(ExchangeWork& w, SideAnswer answer, float amount);
// The side that lost fewer men in the previous exchange gains modifierBonus;
// from the third sub-melee on, both do, whatever the losses.
void rewardFewerLosses(ExchangeWork& w);
// The opponent of each shielded side loses 10 (modifierBonus is set to -10).
void shieldsCostTheirOpponents(ExchangeWork& w);

}  // namespace tarnwick
