// The luck of exchanges fought against their exact laws, and of the total
// against the law of the sum.
#include "outlook/luck.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "battle/exchange.h"
#include "outlook/casualty_law.h"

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

// A million a side: each exchange's law is too wide to list and answers from
// its cumulative. The luck must be what the law with every value listed
// gives: each percentile exactly, the total's from the summed moments.
TEST(Luck, WideLawsAgreeWithEveryValueListed) {
  BattleState before;
  before.side(1).strength = 1000000;
  before.side(1).unitCode = "ICSM";
  before.side(2).strength = 900000;
  before.side(2).unitCode = "CCNU";
  ExchangeAnswers answers;
  answers.kind = ExchangeKind::Close;
  answers.close = {SideAnswer::Side1, SideAnswer::Both, SideAnswer::Neither, SideAnswer::Side2};
  answers = withDefaults(answers);
  std::vector<FoughtExchange> battle;
  for (const std::array<float, 4>& r :
       {std::array<float, 4>{0.1f, 0.9f, 0.5f, 0.5f}, std::array<float, 4>{0.97f, 0.02f, 0.3f, 0.8f},
        std::array<float, 4>{0.5f, 0.5f, 0.999f, 0.001f}}) {
    Draws d;
    d.r = r;
    battle.push_back({before, answers, resolveExchange(before, answers, d)});
  }
  const BattleLuck luck = luckSoFar(battle);
  const CasualtyLaw listed = exactNextExchange(before, answers, std::numeric_limits<double>::infinity());
  ASSERT_FALSE(exactNextExchange(before, answers).sides[1].listed());
  for (int s = 1; s <= 2; ++s) {
    SCOPED_TRACE(s);
    const SideLaw& law = listed.sides[3 - s];
    double dealt = 0;
    for (std::size_t i = 0; i < battle.size(); ++i) {
      const SideLuck& e = luck.exchanges[i].sides[s];
      const float x = battle[i].outcome.casualties(3 - s);
      EXPECT_EQ(e.dealt, x);
      EXPECT_NEAR(e.expected, law.mean, 1e-3);
      EXPECT_NEAR(e.percentile, 100 * (law.probabilityBelow(x) + law.probabilityOf(x) / 2) / law.total(), 1e-6);
      dealt += x;
    }
    const double mean = 3 * law.mean, variance = 3 * law.variance;
    EXPECT_EQ(luck.total[s].dealt, dealt);
    EXPECT_NEAR(luck.total[s].expected, mean, 3e-3);
    EXPECT_NEAR(luck.total[s].percentile, 100 * 0.5 * std::erfc(-(dealt - mean) / std::sqrt(2 * variance)), 1e-3);
  }
  // The draws put the exchanges at different ends of their law.
  EXPECT_GT(luck.exchanges[0].sides[2].percentile, 90);
  EXPECT_LT(luck.exchanges[1].sides[2].percentile, 10);
  EXPECT_LT(luck.exchanges[2].sides[1].percentile, 10);
}

}  // namespace
}  // namespace tarnwick
