#include "battle/percent_changes.h"

#include "numbers/real_arithmetic.h"

namespace tarnwick {

void rewardFewerLosses(ExchangeWork& w) {
  if (w.subMeleeCount > 2) {
    gain(w, 1, w.modifierBonus);
    gain(w, 2, w.modifierBonus);
  } else if (w.side(1).casualties > w.side(2).casualties) {
    gain(w, 2, w.modifierBonus);
  } else if (w.side(2).casualties > w.side(1).casualties) {
    gain(w, 1, w.modifierBonus);
  }
}

void shieldsCostTheirOpponents(ExchangeWork& w) {
  w.modifierBonus = -10;
  if (w.side(1).has(3, 'S')) gain(w, 2, w.modifierBonus);
  if (w.side(2).has(3, 'S')) gain(w, 1, w.modifierBonus);
}

}  // namespace tarnwick
