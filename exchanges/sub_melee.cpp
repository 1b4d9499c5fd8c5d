/*
 * Runs three steps in a fixed order, handing each the same Battle.
 */
#include "exchanges/sub_melee.h"

#include "exchanges/armour_and_chance.h"
#include "exchanges/frontage.h"
#include "exchanges/matchup.h"

namespace tarnwick {

void subMelee(Battle& b) {
  computeFrontage(b);
  classifyMatchup(b);
  applyArmourAndChance(b);
}

}  // namespace tarnwick
