// The luck of exchanges fought against their exact laws, and of the total
// against the law of the sum.
#include "outlook/luck.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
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

BattleState sides(float strength1, const char* code1, float strength2, const char* code2) {
  BattleState before;
  before.side(1).strength = strength1;
  before.side(1).unitCode = code1;
  before.side(2).strength = strength2;
  before.side(2).unitCode = code2;
  return before;
}

ExchangeAnswers closeAnswers(SideAnswer spear, SideAnswer charge, SideAnswer general, SideAnswer rear) {
  ExchangeAnswers a;
  a.kind = ExchangeKind::Close;
  a.close = {spear, charge, general, rear};
  return withDefaults(a);
}

ExchangeAnswers distantAnswers(int attacker) {
  ExchangeAnswers a;
  a.kind = ExchangeKind::Distant;
  a.distant = {attacker, Range::Effective, YesNo::Yes};
  return withDefaults(a);
}

// The exact law of the sum, on whole men: every value of every law listed,
// convolved value by value.
double exactSumPercentile(const std::vector<SideLaw>& laws, double x) {
  double origin = 0;
  std::vector<double> sum{1.0};
  for (const SideLaw& law : laws) {
    const double lowest = law.points.front().casualties;
    origin += lowest;
    std::vector<double> values(static_cast<std::size_t>(law.points.back().casualties - lowest) + 1, 0.0);
    for (const LawPoint& p : law.points)
      values[static_cast<std::size_t>(p.casualties - lowest)] += p.probability / law.total();
    std::vector<double> next(sum.size() + values.size() - 1, 0.0);
    for (std::size_t i = 0; i < sum.size(); ++i)
      for (std::size_t j = 0; j < values.size(); ++j) next[i + j] += sum[i] * values[j];
    sum.swap(next);
  }
  double below = 0, at = 0;
  for (std::size_t v = 0; v < sum.size(); ++v) {
    const double value = origin + static_cast<double>(v);
    if (value < x) below += sum[v];
    if (value == x) at += sum[v];
  }
  return 100 * (below + at / 2);
}

// Battles of three exchanges whose laws are narrow (listed), wide (answered
// from their cumulative) or both, each exchange fought with chosen draws.
struct SumCase {
  const char* name;
  BattleState before;
  std::vector<ExchangeAnswers> answers;
  std::vector<std::array<float, 4>> draws;
};

std::vector<SumCase> sumCases() {
  const SideAnswer N = SideAnswer::Neither, one = SideAnswer::Side1;
  const std::vector<std::array<float, 4>> spread{
      {0.1f, 0.9f, 0.5f, 0.5f}, {0.97f, 0.02f, 0.3f, 0.8f}, {0.5f, 0.5f, 0.999f, 0.001f}};
  const std::vector<std::array<float, 4>> lucky{
      {0.2f, 0.7f, 0.1f, 0.9f}, {0.3f, 0.6f, 0.2f, 0.7f}, {0.25f, 0.8f, 0.1f, 0.6f}};
  const std::vector<std::array<float, 4>> middling{
      {0.4f, 0.6f, 0.55f, 0.5f}, {0.6f, 0.45f, 0.5f, 0.4f}, {0.45f, 0.5f, 0.6f, 0.55f}};
  return {
      {"narrow", sides(3000, "ICSP", 2500, "WONU"), {closeAnswers(N, N, N, N), closeAnswers(N, N, one, N)}, spread},
      {"wide",
       sides(100000, "ICSP", 80000, "WONU"),
       {closeAnswers(N, N, N, N), distantAnswers(1), closeAnswers(N, N, one, N)},
       middling},
      {"wide, to one end",
       sides(100000, "ICSP", 80000, "WONU"),
       {closeAnswers(N, N, N, N), closeAnswers(N, N, one, N), closeAnswers(N, N, N, N)},
       spread},
      {"wide and narrow",
       sides(100000, "ICSM", 9000, "CCNU"),
       {closeAnswers(N, N, N, N), closeAnswers(one, N, N, N)},
       middling},
  };
}

// Each exchange from the state the one before left, as in a battle.
std::vector<FoughtExchange> fight(const SumCase& c) {
  std::vector<FoughtExchange> battle;
  BattleState state = c.before;
  for (std::size_t i = 0; i < c.draws.size(); ++i) {
    const ExchangeAnswers& answers = c.answers[i % c.answers.size()];
    Draws d;
    d.r = c.draws[i];
    battle.push_back({state, answers, resolveExchange(state, answers, d)});
    for (int s = 1; s <= 2; ++s) state.side(s).strength = battle.back().outcome.remaining(s);
  }
  return battle;
}

TEST(Luck, TheTotalIsTheExactLawOfTheSum) {
  for (const SumCase& c : sumCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<FoughtExchange> battle = fight(c);
    const BattleLuck luck = luckSoFar(battle);
    for (int s = 1; s <= 2; ++s) {
      SCOPED_TRACE(s);
      std::vector<SideLaw> listed;
      std::vector<const SideLaw*> given;
      double dealt = 0;
      for (const FoughtExchange& f : battle) {
        listed.push_back(exactNextExchange(f.before, f.answers, std::numeric_limits<double>::infinity()).sides[3 - s]);
        dealt += f.outcome.casualties(3 - s);
      }
      for (const SideLaw& l : listed) given.push_back(&l);
      const double exact = exactSumPercentile(listed, dealt);
      EXPECT_EQ(luck.total[s].dealt, dealt);
      EXPECT_NEAR(luck.total[s].percentile, exact, 1e-6);
      // In blocks of many men (each law some 600 blocks) it still holds.
      EXPECT_NEAR(sumPercentile(given, dealt, 2000), exact, 0.05);
    }
  }
}

// The sum drawn many times through the exchange's own arithmetic, from the
// states the battle went through.
TEST(Luck, TheTotalAgreesWithAMonteCarloOfTheSum) {
  std::mt19937_64 random(7);
  const auto draw = [&random] { return static_cast<float>(random() >> 40) / 16777216.0f; };
  std::vector<SumCase> cases = sumCases();
  // A million a side: ranges too wide to convolve man by man, so in blocks.
  const SideAnswer N = SideAnswer::Neither;
  cases.push_back({"blocks",
                   sides(1000000, "ICSP", 800000, "WONU"),
                   {closeAnswers(N, N, N, N), distantAnswers(1), closeAnswers(N, N, SideAnswer::Side1, N)},
                   {{0.4f, 0.6f, 0.55f, 0.5f}, {0.6f, 0.45f, 0.5f, 0.4f}, {0.45f, 0.5f, 0.6f, 0.55f}}});
  for (const SumCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<FoughtExchange> battle = fight(c);
    const BattleLuck luck = luckSoFar(battle);
    constexpr int kSums = 200000;
    std::array<double, 3> dealt{}, share{};
    for (const FoughtExchange& f : battle)
      for (int s = 1; s <= 2; ++s) dealt[s] += f.outcome.casualties(3 - s);
    for (int n = 0; n < kSums; ++n) {
      std::array<double, 3> sum{};
      for (const FoughtExchange& f : battle) {
        Draws d;
        for (float& r : d.r) r = draw();
        const ExchangeOutcome o = resolveExchange(f.before, f.answers, d);
        for (int s = 1; s <= 2; ++s) sum[s] += o.casualties(3 - s);
      }
      for (int s = 1; s <= 2; ++s) share[s] += sum[s] < dealt[s] ? 1.0 : sum[s] == dealt[s] ? 0.5 : 0.0;
    }
    // Four standard errors of a share of 200,000 at most: 0.45 points.
    for (int s = 1; s <= 2; ++s) {
      EXPECT_NEAR(luck.total[s].percentile, 100 * share[s] / kSums, 0.45) << s;
      if (std::getenv("TARNWICK_SHOW_LUCK"))
        std::printf("%s side %d: %.4f against %.4f\n", c.name, s, luck.total[s].percentile, 100 * share[s] / kSums);
    }
  }
}

// A hundred thousand a side shoot: a law too wide to list. The total of one
// exchange is that exchange, and the side that did not shoot has no luck.
TEST(Luck, OneExchangesTotalIsItsRow) {
  const BattleState before = sides(100000, "ICSM", 100000, "CCNU");
  for (float r : {0.01f, 0.5f, 0.93f}) {
    SCOPED_TRACE(r);
    Draws d;
    d.r = {r, 0, 0, 0};
    const ExchangeAnswers answers = distantAnswers(1);
    const BattleLuck luck = luckSoFar({{before, answers, resolveExchange(before, answers, d)}});
    ASSERT_FALSE(exactNextExchange(before, answers).sides[2].listed());
    EXPECT_EQ(luck.total[1].percentile, luck.exchanges[0].sides[1].percentile);
    EXPECT_EQ(luck.total[1].dealt, luck.exchanges[0].sides[1].dealt);
    EXPECT_TRUE(luck.total[1].byChance);
    EXPECT_FALSE(luck.exchanges[0].sides[2].byChance);
    EXPECT_FALSE(luck.total[2].byChance);
  }
}

// A million a side: each exchange's law is too wide to list and answers from
// its cumulative. Each exchange's luck must be what the law with every value
// listed gives.
TEST(Luck, WideLawsAgreeWithEveryValueListed) {
  const BattleState before = sides(1000000, "ICSM", 900000, "CCNU");
  const ExchangeAnswers answers = closeAnswers(SideAnswer::Side1, SideAnswer::Both, SideAnswer::Neither,
                                               SideAnswer::Side2);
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
    EXPECT_EQ(luck.total[s].dealt, dealt);
    EXPECT_NEAR(luck.total[s].expected, 3 * law.mean, 3e-3);
    EXPECT_NEAR(luck.total[s].percentile, sumPercentile({&law, &law, &law}, dealt), 1e-9);
  }
  // The draws put the exchanges at different ends of their law.
  EXPECT_GT(luck.exchanges[0].sides[2].percentile, 90);
  EXPECT_LT(luck.exchanges[1].sides[2].percentile, 10);
  EXPECT_LT(luck.exchanges[2].sides[1].percentile, 10);
}

}  // namespace
}  // namespace tarnwick
