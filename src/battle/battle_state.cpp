/*
 * Guards access through side(), so a number other than 1 or 2 throws before it can index the
 * array, and resets a battle by assigning a fresh state.
 */
#include "battle/battle_state.h"

#include <stdexcept>

namespace tarnwick {

namespace {

int checkedSide(int s) {
  if (s != 1 && s != 2) throw std::invalid_argument("battle: no side " + std::to_string(s));
  return s;
}

}  // namespace

SideRecord& BattleState::side(int s) { return sides[checkedSide(s)]; }

const SideRecord& BattleState::side(int s) const { return sides[checkedSide(s)]; }

void clearBattleState(BattleState& state) { state = BattleState{}; }

}  // namespace tarnwick
