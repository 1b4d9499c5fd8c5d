// The changes to the two attack percents that the question blocks share.
#pragma once

#include "battle/matchup.h"

namespace tarnwick {
struct Battle;

// Adds amount (negative to take away) to the side's attack percent.
void gain(Battle& b, int side, float amount);
// Gives amount to each side the answer names.
void giveNamed(Battle& b, Named answer, float amount);
// The side that lost fewer men in the previous exchange gains modifierBonus;
// from the third sub-melee on, both do, whatever the losses.
void rewardFewerLosses(Battle& b);
// The opponent of each shielded side loses 10 (modifierBonus is set to -10).
void shieldsCostTheirOpponents(Battle& b);

}  // namespace tarnwick
