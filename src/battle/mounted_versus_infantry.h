#pragma once

namespace tarnwick {
struct Battle;
void askMountedVersusInfantry(Battle& b);
}  // namespace tarnwick
