#pragma once

#include "battle/exchange.h"

namespace tarnwick {
struct Battle;

// The summary's arithmetic: each side's casualties from the opponent's
// troops engaged and percent, bounded, taken off and rounded down.
void settleCasualties(ExchangeWork& w);

// Clears the screen, shows the exchange's table, takes the casualties off
// and, with a record wanted, prints the exchange line.
void showSummary(Battle& b);
}  // namespace tarnwick
