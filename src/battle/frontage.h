#pragma once

namespace tarnwick {
struct Battle;

// Counts the sub-melee, works out columns, troops engaged and base percents,
// and shows the working figures.
void computeFrontage(Battle& b);
}  // namespace tarnwick
