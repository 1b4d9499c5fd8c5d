#pragma once

#include "battle/battle_state.h"

namespace tarnwick {

// The frontage's arithmetic, in the order the exchange does it: the count
// and the tags, each unit's base and column size, then the troops engaged
// and the base percents.
void countSubMelee(ExchangeWork& w);
void setColumn(ExchangeWork& w, int unit);
void engageColumns(ExchangeWork& w);
}  // namespace tarnwick
