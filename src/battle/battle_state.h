// The whole mutable state of a battle. One instance lives for the run; every
// operation reads and writes its fields directly and keeps nothing of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarnwick {

struct SideRecord {
  std::string sideName;
  float strength = 0;
  std::string unitCode;  // type, order, shield, armour: e.g. "ICSM"
  float attackPercent = 0;
  float baseSize = 0;
  float columnSize = 0;
  float fighting = 0;
  float casualties = 0;
  float logStrength = 0;
  float logPercent = 0;
  float logCasualties = 0;
  float logRemaining = 0;
};

struct BattleState {
  // Sides are numbered 1 and 2; slot 0 is never used.
  std::array<SideRecord, 3> sides;

  std::string lastKey;
  bool printRecord = false;
  int16_t sideIndex = 0;
  float attackKind = 0;
  float subMeleeCount = 0;
  bool closeExchange = false;
  bool distantExchange = false;
  float defenderSide = 0;
  int16_t unitIndex = 0;
  float mountedSide = 0;
  std::string mountedKey;
  int16_t infantrySide = 0;
  std::string infantryKey;
  float modifierBonus = 0;
  float ownBonus = 0;
  float opponentBonus = 0;
  int16_t armourSide = 0;
  float armourOpponent = 0;
  float exchangeCount = 0;

  SideRecord& side(int s);
  const SideRecord& side(int s) const;
};

// The other side: 2 for side 1, 1 for side 2.
constexpr int opponentOf(int s) { return s == 1 ? 2 : 1; }

// Every real, flag and integer to 0, every text to empty.
void clearBattleState(BattleState& state);

}  // namespace tarnwick
