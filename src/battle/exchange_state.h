// Between BattleState and the exchange's working figures.
#pragma once

#include "battle/battle_state.h"
#include "battle/exchange.h"

namespace tarnwick {

// Writes back every figure of the work but the attacker (sideIndex is the
// driver's loop counter too, and only the distant attack sets it).
void storeWork(const ExchangeWork& w, BattleState& state);

}  // namespace tarnwick
