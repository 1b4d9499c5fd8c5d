#include "battle/infantry_versus_infantry.h"

#include "battle/percent_changes.h"

namespace tarnwick {

namespace {

void giveOpponentsOfNamed(ExchangeWork& w, SideAnswer answer, float amount) {
  for (int side = 1; side <= 2; ++side)
    if (names(answer, side)) gain(w, opponentOf(side), amount);
}

}  // namespace

std::optional<Question> infantryVersusInfantry(ExchangeWork& w, const CloseAnswers& answers) {
  const bool first = w.subMeleeCount == 1;
  const SideWork& one = w.side(1);
  const SideWork& two = w.side(2);

  // The bonus to every side named comes first, then the penalty to every
  // named side's opponent.
  if (answers.longSpear == SideAnswer::Unanswered) return Question::LongSpear;
  w.modifierBonus = first ? 30 : 15;
  // In the first sub-melee, naming side 1 gives it 30 and takes 20 from side 2. Naming both gives
  // each 30 and then takes 20, a net 10.
  giveNamed(w, answers.longSpear, w.modifierBonus);
  w.modifierBonus = first ? -20 : -10;
  giveOpponentsOfNamed(w, answers.longSpear, w.modifierBonus);

  // Only in the first sub-melee. The side named gains nothing itself; its
  // opponent loses 10.
  if (first) {
    // Returns before modifierBonus changes, so the figures stored while this question waits still
    // hold the -20 from above.
    if (answers.charge == SideAnswer::Unanswered) return Question::Charge;
    w.modifierBonus = -10;
    if (names(answers.charge, 1)) gain(w, 2, w.modifierBonus);
    if (names(answers.charge, 2)) gain(w, 1, w.modifierBonus);
  }

  const bool close1 = one.has(2, 'C'), open1 = one.has(2, 'O');
  const bool close2 = two.has(2, 'C'), open2 = two.has(2, 'O');
  w.modifierBonus = first ? 20 : 15;
  if (close1 && open2) gain(w, 1, w.modifierBonus);
  if (close2 && open1) gain(w, 2, w.modifierBonus);
  // Two open units each gain 30 in the first sub-melee but lose 30 in each later one.
  w.modifierBonus = first ? 30 : -30;
  if (open1 && open2) {
    gain(w, 1, w.modifierBonus);
    gain(w, 2, w.modifierBonus);
  }

  return lossesGeneralShieldsAndRear(w, answers, first ? 20 : 10);
}

}  // namespace tarnwick
