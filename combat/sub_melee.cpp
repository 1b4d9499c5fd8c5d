/*
 * Runs three steps on one Battle: frontage, matchup, then armour and chance.
 */
#include "combat/sub_melee.h"

#include "combat/armour_and_chance.h"
#include "combat/frontage.h"
#include "combat/matchup.h"

namespace tarnwick {

void subMelee(Battle& b) {
  computeFrontage(b);
  classifyMatchup(b);
  applyArmourAndChance(b);
}

}  // namespace tarnwick
