#include "battle/mounted_versus_infantry.h"

#include <string>

#include "battle/battle.h"
#include "battle/matchup.h"
#include "battle/percent_changes.h"
#include "battle/unit_letters.h"

namespace tarnwick {

namespace {

// The answers name sides by number; this block thinks in roles, so a side
// is named by its role's key or by "B".
bool namesRole(const Battle& b, Named answer, const std::string& roleKey) {
  if (answer == Named::Both) return true;
  if (answer == Named::Neither) return false;
  return b.state.lastKey == roleKey;
}

}  // namespace

void askMountedVersusInfantry(Battle& b) {
  BattleState& s = b.state;
  const bool first = s.subMeleeCount == 1;
  const int mounted = static_cast<int>(s.mountedSide);
  const int infantry = s.infantrySide;
  const std::string& mountedCode = s.side(mounted).unitCode;
  const std::string& infantryCode = s.side(infantry).unitCode;

  // Where an answer names both sides, the mounted row applies before the
  // infantry row, each row's changes in the order they are listed.
  Named answer = askModifier(b, "Long spear ->", true);
  if (namesRole(b, answer, s.mountedKey)) {
    s.ownBonus = first ? 30 : 10;
    s.opponentBonus = first ? -10 : 10;
    gain(b, mounted, s.ownBonus);
    gain(b, infantry, s.opponentBonus);
  }
  if (namesRole(b, answer, s.infantryKey)) {
    s.ownBonus = first ? 20 : 10;
    s.opponentBonus = first ? -20 : 10;
    gain(b, infantry, s.ownBonus);
    gain(b, mounted, s.opponentBonus);
  }

  // Only the mounted side can charge; the infantry key is a valid answer
  // that changes nothing.
  answer = askModifier(b, "Charge ->", true);
  if (first && namesRole(b, answer, s.mountedKey)) {
    s.ownBonus = 30;
    s.opponentBonus = -10;
    gain(b, mounted, s.ownBonus);
    gain(b, infantry, s.opponentBonus);
  }

  const bool mountedClose = hasLetter(mountedCode, 2, 'C');
  const bool mountedOpen = hasLetter(mountedCode, 2, 'O');
  const bool infantryOpen = hasLetter(infantryCode, 2, 'O');
  s.ownBonus = first ? 20 : 10;
  if (mountedClose && infantryOpen) gain(b, mounted, s.ownBonus);
  s.ownBonus = first ? 30 : -30;
  if (mountedOpen && infantryOpen) gain(b, mounted, s.ownBonus);
  s.opponentBonus = 10;
  if (mountedOpen) gain(b, infantry, s.opponentBonus);

  s.ownBonus = 30;
  s.opponentBonus = 20;
  if (s.subMeleeCount > 2) {
    gain(b, mounted, s.ownBonus);
    gain(b, infantry, s.opponentBonus);
  } else if (s.side(mounted).casualties > s.side(infantry).casualties) {
    gain(b, infantry, s.opponentBonus);
  } else if (s.side(infantry).casualties > s.side(mounted).casualties) {
    gain(b, mounted, s.ownBonus);
  }

  s.modifierBonus = 10;
  answer = askModifier(b, "With general ->", true);
  if (namesRole(b, answer, s.mountedKey)) gain(b, mounted, s.modifierBonus);
  if (namesRole(b, answer, s.infantryKey)) gain(b, infantry, s.modifierBonus);

  s.modifierBonus = -10;
  if (hasLetter(infantryCode, 3, 'S')) gain(b, mounted, s.modifierBonus);
  if (hasLetter(mountedCode, 3, 'S')) gain(b, infantry, s.modifierBonus);

  answer = askModifier(b, "Attacking rear ->", true);
  if (namesRole(b, answer, s.mountedKey)) {
    s.ownBonus = first ? 30 : 20;
    gain(b, mounted, s.ownBonus);
  }
  if (namesRole(b, answer, s.infantryKey)) {
    s.ownBonus = 10;
    gain(b, infantry, s.ownBonus);
  }
}

}  // namespace tarnwick
