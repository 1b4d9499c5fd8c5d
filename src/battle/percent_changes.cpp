/*
 * Applies the closing percent changes shared by two of the question blocks. Each step first puts
 * its amount in modifierBonus, which rewardFewerLosses reads, so the amount must be set before
 * that call.
 */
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

std::optional<Question> lossesGeneralShieldsAndRear(ExchangeWork& w, const CloseAnswers& answers, float rearBonus) {
  w.modifierBonus = 20;
  rewardFewerLosses(w);

  w.modifierBonus = 10;
  if (answers.general == SideAnswer::Unanswered) return Question::General;
  giveNamed(w, answers.general, w.modifierBonus);

  shieldsCostTheirOpponents(w);

  // The caller chooses this amount; it is already in place when the rear question is returned.
  w.modifierBonus = rearBonus;
  if (answers.rear == SideAnswer::Unanswered) return Question::Rear;
  giveNamed(w, answers.rear, w.modifierBonus);
  return std::nullopt;
}

}  // namespace tarnwick
