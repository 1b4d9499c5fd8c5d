// The luck of exchanges fought against their exact laws, and of the total
// against the law of the sum.
#include "outlook/luck.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "battle/exchange.h"

namespace tarnwick {
namespace {

// Equal unarmoured infantry with every answer N: each percent is
// 11 - 2 r1 + r2 of 100 engaged, so each side loses 9, 10 or 11 with 1/4,
// 1/2 and 1/4.
FoughtExchange fought(std::array<float, 2> drawsForSide1Losses, std::array<float, 2> drawsForSide2Losses) {
  BattleState before;
  for (int side = 1; side <= 2; ++side) {
    before.side(side).strength = 100;
    before.side(side).unitCode = "ICNU";
  }
  const ExchangeAnswers answers = withDefaults(ExchangeAnswers{});
  Draws d;  // side 2's percent (side 1's losses) takes the first two
  d.r = {drawsForSide1Losses[0], drawsForSide1Losses[1], drawsForSide2Losses[0], drawsForSide2Losses[1]};
  return {before, answers, resolveExchange(before, answers, d)};
}

constexpr std::array<float, 2> kNine{0.99f, 0}, kTen{0.5f, 0.5f}, kEleven{0, 0.5f};

TEST(Luck, EachExchangeAgainstItsExactLaw) {
  struct Case {
    std::array<float, 2> draws;
    float losses;
    double percentile;  // share below, plus half of its own
  };
  const Case cases[] = {{kNine, 9, 12.5}, {kTen, 10, 50}, {kEleven, 11, 87.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.losses);
    // Side 2 dealt these losses to side 1; side 1 dealt 10 to side 2.
    const BattleLuck luck = luckSoFar({fought(c.draws, kTen)});
    ASSERT_EQ(luck.exchanges.size(), 1u);
    const SideLuck& two = luck.exchanges[0].sides[2];
    EXPECT_EQ(two.dealt, c.losses);
    EXPECT_NEAR(two.expected, 10, 1e-5);
    EXPECT_NEAR(two.percentile, c.percentile, 1e-3);
    const SideLuck& one = luck.exchanges[0].sides[1];
    EXPECT_EQ(one.dealt, 10);
    EXPECT_NEAR(one.percentile, 50, 1e-3);
  }
}

// Two such exchanges: the total dealt has the law of the sum, 18 to 22 with
// 1, 4, 6, 4 and 1 sixteenths.
TEST(Luck, TheTotalAgainstTheLawOfTheSum) {
  struct Case {
    std::array<float, 2> first, second;
    float total;
    double percentile;
  };
  const Case cases[] = {
      {kNine, kNine, 18, 100 * (0.5 / 16)},
      {kNine, kEleven, 20, 100 * (5 / 16.0 + 3 / 16.0)},
      {kTen, kEleven, 21, 100 * (11 / 16.0 + 2 / 16.0)},
      {kEleven, kEleven, 22, 100 * (15 / 16.0 + 0.5 / 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    const BattleLuck luck = luckSoFar({fought(c.first, kTen), fought(c.second, kTen)});
    EXPECT_EQ(luck.total[2].dealt, c.total);
    EXPECT_NEAR(luck.total[2].expected, 20, 1e-5);
    EXPECT_NEAR(luck.total[2].percentile, c.percentile, 1e-3);
    EXPECT_EQ(luck.total[1].dealt, 20);
    EXPECT_NEAR(luck.total[1].percentile, 50, 1e-3);
  }
  const BattleLuck none = luckSoFar({});
  EXPECT_TRUE(none.exchanges.empty());
  EXPECT_EQ(none.total[1].percentile, 50);
}

}  // namespace
}  // namespace tarnwick
