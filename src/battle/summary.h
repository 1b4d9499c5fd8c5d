#pragma once

namespace tarnwick {
struct Battle;

// Clears the screen, shows the exchange's table, takes the casualties off
// and, with a record wanted, prints the exchange line.
void showSummary(Battle& b);
}  // namespace tarnwick
