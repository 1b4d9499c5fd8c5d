#pragma once

namespace tarnwick {
struct Battle;

// A missile exchange: one side shoots, the other's percentage is 0.
void distantAttack(Battle& b);
}  // namespace tarnwick
