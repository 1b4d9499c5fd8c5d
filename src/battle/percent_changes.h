// The changes to the two attack percents that the question blocks share.
#pragma once

#include <optional>

#include "battle/battle_state.h"
#include "battle/exchange_answers.h"
#include "numbers/real_arithmetic.h"

namespace tarnwick {

// Inline: the outlook's continuations run them millions of times.
// An answer's value has bit 1 for side 1 and bit 2 for side 2.
static_assert(static_cast<int>(SideAnswer::Side1) == 1 && static_cast<int>(SideAnswer::Side2) == 2 &&
              static_cast<int>(SideAnswer::Both) == 3 && (static_cast<int>(SideAnswer::Neither) & 3) == 0 &&
              static_cast<int>(SideAnswer::Unanswered) == 0);
inline bool names(SideAnswer answer, int side) { return (static_cast<int>(answer) & side & 3) != 0; }
// Adds amount (negative to take away; a whole number, as every bonus is) to
// the side's attack percent.
inline void gain(ExchangeWork& w, int side, float amount) {
  float& percent = w.side(side).attackPercent;
  percent = addWhole(percent, amount);
}
// Gives amount to each side the answer names.
inline void giveNamed(ExchangeWork& w, SideAnswer answer, float amount) {
  for (int side = 1; side <= 2; ++side)
    if (names(answer, side)) gain(w, side, amount);
}
// The side that lost fewer men in the previous exchange gains modifierBonus;
// from the third sub-melee on, both do, whatever the losses.
void rewardFewerLosses(ExchangeWork& w);
// The opponent of each shielded side loses 10 (modifierBonus is set to -10).
void shieldsCostTheirOpponents(ExchangeWork& w);
// The end that the infantry and the mounted blocks share: 20 for fewer
// losses, then the general's 10, the shields, and rearBonus to each side
// the rear answer names; stops at the first of those questions unanswered.
std::optional<Question> lossesGeneralShieldsAndRear(ExchangeWork& w, const CloseAnswers& answers, float rearBonus);

}  // namespace tarnwick
