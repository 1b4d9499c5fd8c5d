#pragma once

#include "battle/exchange.h"

namespace tarnwick {
struct Battle;

// The frontage's arithmetic, in the order the exchange does it: the count
// and the tags, each unit's base and column size, then the troops engaged
// and the base percents.
void countSubMelee(ExchangeWork& w);
void setColumn(ExchangeWork& w, int unit);
void engageColumns(ExchangeWork& w);

// Counts the sub-melee, works out columns, troops engaged and base percents,
// and shows the working figures.
void computeFrontage(Battle& b);
}  // namespace tarnwick
