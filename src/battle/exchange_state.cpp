/*
 * Copies the figures of an exchange out of the battle state and back again. workOf takes a
 * snapshot, the arithmetic changes that copy alone, and storeWork puts the result into the state.
 * Until storeWork runs, code reading the state still sees the earlier figures.
 */
#include "battle/exchange_state.h"

namespace tarnwick {

ExchangeWork workOf(const BattleState& state) {
  ExchangeWork w;
  for (int s = 1; s <= 2; ++s) {
    const SideRecord& from = state.side(s);
    SideWork& to = w.side(s);
    to.strength = from.strength;
    to.casualties = from.casualties;
    to.baseSize = from.baseSize;
    to.columnSize = from.columnSize;
    to.fighting = from.fighting;
    to.attackPercent = from.attackPercent;
    // Stops at the shorter of the two, so a unit code that is empty or half entered is never read
    // past its end.
    for (std::size_t i = 0; i < to.code.size() && i < from.unitCode.size(); ++i) to.code[i] = from.unitCode[i];
  }
  w.attackKind = state.attackKind;
  w.subMeleeCount = state.subMeleeCount;
  w.closeExchange = state.closeExchange;
  w.distantExchange = state.distantExchange;
  w.attacker = state.sideIndex;
  w.defenderSide = state.defenderSide;
  w.mountedSide = state.mountedSide;
  w.infantrySide = state.infantrySide;
  w.modifierBonus = state.modifierBonus;
  w.ownBonus = state.ownBonus;
  w.opponentBonus = state.opponentBonus;
  return w;
}

// The unit codes are not written back either: the state keeps its own, and a change to w's copy is
// lost here.
void storeWork(const ExchangeWork& w, BattleState& state) {
  for (int s = 1; s <= 2; ++s) {
    const SideWork& from = w.side(s);
    SideRecord& to = state.side(s);
    to.strength = from.strength;
    to.casualties = from.casualties;
    to.baseSize = from.baseSize;
    to.columnSize = from.columnSize;
    to.fighting = from.fighting;
    to.attackPercent = from.attackPercent;
  }
  state.attackKind = w.attackKind;
  state.subMeleeCount = w.subMeleeCount;
  state.closeExchange = w.closeExchange;
  state.distantExchange = w.distantExchange;
  state.defenderSide = w.defenderSide;
  state.mountedSide = w.mountedSide;
  state.infantrySide = w.infantrySide;
  state.modifierBonus = w.modifierBonus;
  state.ownBonus = w.ownBonus;
  state.opponentBonus = w.opponentBonus;
}

}  // namespace tarnwick
