/*
 * Runs three steps in a fixed order, all on the one Battle.
 */
#include "battle/sub_melee.h"

#include "battle/armour_and_chance.h"
#include "battle/frontage.h"
#include "battle/matchup.h"

namespace tarnwick {

void subMelee(Battle& b) {
  computeFrontage(b);
  classifyMatchup(b);
  applyArmourAndChance(b);
}

}  // namespace tarnwick
