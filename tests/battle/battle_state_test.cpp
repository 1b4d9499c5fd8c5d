/*
 * Checks that side numbers outside 1 and 2 throw, through const and plain access alike.
 */
#include "battle/battle_state.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarnwick {
namespace {

TEST(BattleState, ASideOtherThanOneOrTwoIsAProgrammingError) {
  BattleState state;
  const BattleState& seen = state;
  for (int s : {0, 3, -1}) {
    EXPECT_THROW(state.side(s), std::invalid_argument) << s;
    EXPECT_THROW(seen.side(s), std::invalid_argument) << s;
  }
  state.side(2).sideName = "Nordmark";
  EXPECT_EQ(seen.side(2).sideName, "Nordmark");
  // The side number is the index itself, with no shift down by one.
  EXPECT_EQ(&seen.side(1), &state.sides[1]);
}

}  // namespace
}  // namespace tarnwick
