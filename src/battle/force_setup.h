#pragma once

namespace tarnwick {
struct Battle;

// The set-up dialogue of side s (1 or 2): name, size and the four-letter unit code.
void setUpForce(Battle& b, int s);
}  // namespace tarnwick
