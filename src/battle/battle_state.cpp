#include "battle/battle_state.h"

#include <cassert>

namespace tarnwick {

SideRecord& BattleState::side(int s) {
  assert(s == 1 || s == 2);
  return sides[s];
}

const SideRecord& BattleState::side(int s) const {
  assert(s == 1 || s == 2);
  return sides[s];
}

void clearBattleState(BattleState& state) { state = BattleState{}; }

}  // namespace tarnwick
