#pragma once

namespace tarnwick {
struct Battle;
void askInfantryVersusInfantry(Battle& b);
}  // namespace tarnwick
