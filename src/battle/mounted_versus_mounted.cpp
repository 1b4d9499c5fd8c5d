/*
 * Adds the bonuses of a mounted pairing to the attack percents in a fixed order and stops at the
 * first unanswered question, so each run must start from the frontage's percents.
 */
#include "battle/mounted_versus_mounted.h"

#include "battle/percent_changes.h"

namespace tarnwick {

std::optional<Question> mountedVersusMounted(ExchangeWork& w, const CloseAnswers& answers) {
  const bool first = w.subMeleeCount == 1;

  // Set ahead of the check, so modifierBonus already holds 20 or 10 while the spear answer is
  // open.
  w.modifierBonus = first ? 20 : 10;
  if (answers.longSpear == SideAnswer::Unanswered) return Question::LongSpear;
  giveNamed(w, answers.longSpear, w.modifierBonus);

  // Asked in every sub-melee, though only the first gives anything.
  w.modifierBonus = first ? 20 : 0;
  if (answers.charge == SideAnswer::Unanswered) return Question::Charge;
  giveNamed(w, answers.charge, w.modifierBonus);

  w.modifierBonus = first ? 20 : 10;
  if (w.side(1).has(2, 'C') && w.side(2).has(2, 'O')) gain(w, 1, w.modifierBonus);
  if (w.side(2).has(2, 'C') && w.side(1).has(2, 'O')) gain(w, 2, w.modifierBonus);

  return lossesGeneralShieldsAndRear(w, answers, first ? 30 : 10);
}

}  // namespace tarnwick
