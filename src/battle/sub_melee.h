#pragma once

namespace tarnwick {
struct Battle;

// A close exchange: computeFrontage, classifyMatchup, applyArmourAndChance.
void subMelee(Battle& b);
}  // namespace tarnwick
