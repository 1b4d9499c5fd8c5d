#include "battle/matchup.h"

#include <string>

#include "battle/battle.h"
#include "battle/infantry_versus_infantry.h"
#include "battle/mounted_versus_infantry.h"
#include "battle/percent_changes.h"
#include "battle/unit_letters.h"

namespace tarnwick {

namespace {

bool isMounted(const SideRecord& side) {
  return hasLetter(side.unitCode, 1, 'C') || hasLetter(side.unitCode, 1, 'W');
}

// The roles of a mounted side against an infantry side, by number and by the
// key that names each.
void setRoles(BattleState& s, int mounted, int infantry) {
  s.mountedSide = static_cast<float>(mounted);
  s.mountedKey = std::to_string(mounted);
  s.infantrySide = static_cast<int16_t>(infantry);
  s.infantryKey = std::to_string(infantry);
}

}  // namespace

Named askModifier(Battle& b, std::string_view prompt, bool acceptBoth) {
  b.console.writeLine(prompt);
  const std::string& key = ask(b, QuestionPlace::InExchange, [&](const std::string& k) {
    return k == "1" || k == "2" || isLetter(k, 'N') || (acceptBoth && isLetter(k, 'B'));
  });
  if (key == "1") return Named::Side1;
  if (key == "2") return Named::Side2;
  if (isLetter(key, 'N')) return Named::Neither;
  return Named::Both;
}

bool names(Named answer, int side) {
  switch (answer) {
    case Named::Side1: return side == 1;
    case Named::Side2: return side == 2;
    case Named::Both: return true;
    case Named::Neither: return false;
  }
  return false;
}

void classifyMatchup(Battle& b) {
  BattleState& s = b.state;
  b.console.endLine();
  b.console.writeLine("Enter unit [1,2,B,N] with...");

  const bool mounted1 = isMounted(s.side(1));
  const bool mounted2 = isMounted(s.side(2));
  const bool infantry1 = hasLetter(s.side(1).unitCode, 1, 'I');
  const bool infantry2 = hasLetter(s.side(2).unitCode, 1, 'I');

  if (mounted1 && mounted2) {
    b.console.writeLine("Wag/Cav vs. Wag/Cav");
    askMountedVersusMounted(b);
  } else if (mounted1 && infantry2) {
    b.console.writeLine("Wag/Cav vs. Inf");
    setRoles(s, 1, 2);
    askMountedVersusInfantry(b);
  } else if (infantry1 && mounted2) {
    b.console.writeLine("Inf vs. Wag/Cav");
    setRoles(s, 2, 1);
    askMountedVersusInfantry(b);
  } else if (infantry1 && infantry2) {
    b.console.writeLine("Inf vs. Inf");
    askInfantryVersusInfantry(b);
  }
}

void askMountedVersusMounted(Battle& b) {
  BattleState& s = b.state;
  const bool first = s.subMeleeCount == 1;
  const std::string& code1 = s.side(1).unitCode;
  const std::string& code2 = s.side(2).unitCode;

  s.modifierBonus = first ? 20 : 10;
  giveNamed(b, askModifier(b, "Long Spear ->", true), s.modifierBonus);

  // Asked in every sub-melee, though only the first gives anything.
  s.modifierBonus = first ? 20 : 0;
  giveNamed(b, askModifier(b, "Charge bonus ->", true), s.modifierBonus);

  s.modifierBonus = first ? 20 : 10;
  if (hasLetter(code1, 2, 'C') && hasLetter(code2, 2, 'O')) gain(b, 1, s.modifierBonus);
  if (hasLetter(code2, 2, 'C') && hasLetter(code1, 2, 'O')) gain(b, 2, s.modifierBonus);

  s.modifierBonus = 20;
  rewardFewerLosses(b);

  s.modifierBonus = 10;
  giveNamed(b, askModifier(b, "General with unit ->", true), s.modifierBonus);

  shieldsCostTheirOpponents(b);

  s.modifierBonus = first ? 30 : 10;
  giveNamed(b, askModifier(b, "Attacking rear ->", false), s.modifierBonus);
}

}  // namespace tarnwick
