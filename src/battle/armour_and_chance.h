#pragma once

namespace tarnwick {
struct Battle;

// Armour against the opponent's percent, four draws of chance, then the
// division by 10 into the final percentages.
void applyArmourAndChance(Battle& b);
}  // namespace tarnwick
