#include "battle/percent_changes.h"

#include "numbers/real_arithmetic.h"

namespace tarnwick {

bool names(SideAnswer answer, int side) {
  switch (answer) {
    case SideAnswer::Side1: return side == 1;
    case SideAnswer::Side2: return side == 2;
    case SideAnswer::Both: return true;
    case SideAnswer::Neither:
    case SideAnswer::Unanswered: return false;
  }
  return false;
}

void gain(ExchangeWork& w, int side, float amount) {
  float& percent = w.side(side).attackPercent;
  percent = add(percent, amount);
}

void giveNamed(ExchangeWork& w, SideAnswer answer, float amount) {
  for (int side = 1; side <= 2; ++side)
    if (names(answer, side)) gain(w, side, amount);
}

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
