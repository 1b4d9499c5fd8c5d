#include "battle/armour_and_chance.h"

#include "battle/battle.h"
#include "battle/unit_letters.h"
#include "numbers/real_arithmetic.h"

namespace tarnwick {

void applyArmourAndChance(Battle& b) {
  BattleState& s = b.state;

  // A side's armour acts on its opponent's percent; side 2's percent is
  // therefore varied first and takes the first two draws.
  for (s.armourSide = 1; s.armourSide <= 2; ++s.armourSide) {
    s.armourOpponent = s.armourSide == 1 ? 2.0f : 1.0f;
    float& percent = s.side(static_cast<int>(s.armourOpponent)).attackPercent;
    const std::string& code = s.side(s.armourSide).unitCode;
    if (hasLetter(code, 4, 'U'))
      percent = add(percent, 10.0f);
    else if (hasLetter(code, 4, 'M'))
      percent = add(percent, -10.0f);
    else
      percent = add(percent, -20.0f);

    const float r1 = b.random.draw();
    const float r2 = b.random.draw();
    percent = add(sub(percent, mul(r1, 20.0f)), mul(r2, 10.0f));
  }

  // Only after both variations: the working scale of 100 down to the
  // percentage of the engaged enemy.
  s.side(1).attackPercent = divide(s.side(1).attackPercent, 10.0f);
  s.side(2).attackPercent = divide(s.side(2).attackPercent, 10.0f);
}

}  // namespace tarnwick
